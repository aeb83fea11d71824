"""Shared harness of the browser tests: the web zip unpacked and served by a plain static
server on this machine, and the page opened in one of three browser engines, each a Debian
package driven by a well-kept library, as a player meets the game:

- Chromium (`Browser`, also `ChromiumBrowser`): Debian's headless Chromium through its
  WebDriver, chromedriver, with python3-selenium; Chromium's DevTools protocol (`cdp`) sets
  the viewport and touch and sends the pointer.
- Firefox (`FirefoxBrowser`): Debian's Firefox ESR, headless, through WebDriver BiDi by
  puppeteer-core (from the npm registry, tests/web/package-lock.json), with no geckodriver:
  the harness starts tests/web/firefox_bridge.js under node and speaks JSON lines to it.
- WebKit, Safari's engine (`WebKitBrowser`): WebKitGTK's MiniBrowser (`--automation`) in a
  private Xvfb, through WebKitWebDriver with python3-selenium.

Each gives the same surface to the cases (open, js, probe, the canvas and what the page
shows, keys, the mouse, touch, another tab, the frames of the page); a case that needs what
an engine's driver cannot do is skipped there with the reason. Firefox and WebKit play their
sound into a PulseAudio null sink that the harness starts for its process, in a private
runtime folder, and ends at its exit: with no sound card, no sound server and no sink, a
page's audio context never runs.

Nothing here looks inside the game. A small probe script, put first into every page the
tests' servers send (in every frame too: not every driver can add a script before a page's
own, WebKit's cannot), watches the page from outside at the browser's interfaces:

- every putImageData on a canvas, grouped by the animation frame it falls in
  (document.timeline's time is the same for everything done within one frame), so that the
  frames put on the canvas per second are counted as the player sees them, and the time of
  the first one after the page was opened;
- every AudioContext the page makes, whose state says whether sound runs;
- whether each key the page received had its default action (scrolling, the browser's own
  keys) prevented;
- the browser's own animation frames per second, counted only while asked for, since an
  animation-frame loop of its own would keep an idle page busy.

The tests find what they need in the environment, set by scripts/test-web.sh:
PLUMADRIFT_WEB_ZIP (the zip), PLUMADRIFT_EXE, PLUMADRIFT_XPROBE and PLUMADRIFT_SOURCE_DIR
(the Linux build's game and helper, and the checkout, for the picture the page should show),
PLUMADRIFT_SCREENSHOTS, and optionally PLUMADRIFT_CHROMIUM, PLUMADRIFT_CHROMEDRIVER,
PLUMADRIFT_FIREFOX, PLUMADRIFT_WEBKITDRIVER and PLUMADRIFT_MINIBROWSER.
"""

import atexit
import base64
import contextlib
import functools
import http.server
import io
import json
import os
import re
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "program"))
import harness  # noqa: E402  (the program tests' harness: pictures, regions, X servers)
from harness import HEIGHT, WIDTH, wait_for  # noqa: E402,F401

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.actions.action_builder import ActionBuilder  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402,F401
from selenium.webdriver.webkitgtk.service import Service as WebKitGTKService  # noqa: E402

ZIP = os.environ.get("PLUMADRIFT_WEB_ZIP", "")
CHROMIUM = os.environ.get("PLUMADRIFT_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("PLUMADRIFT_CHROMEDRIVER", "/usr/bin/chromedriver")
FIREFOX = os.environ.get("PLUMADRIFT_FIREFOX", "/usr/bin/firefox-esr")
WEBKITDRIVER = os.environ.get("PLUMADRIFT_WEBKITDRIVER", "/usr/bin/WebKitWebDriver")
# WebKitGTK's own small browser, which its WebDriver drives (libwebkit2gtk-4.1-0 has it).
MINIBROWSER = os.environ.get("PLUMADRIFT_MINIBROWSER",
                             "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser")
HERE = os.path.dirname(os.path.abspath(__file__))

# Generous: a loaded 2-core machine compiles the game's WebAssembly on first load.
DEADLINE = 60.0

# Without a frame-rate limit, Chromium makes animation frames back to back as fast as the
# page takes them, as a screen of any refresh rate would: 144 Hz and beyond.
UNTHROTTLED = ("--disable-frame-rate-limit", "--disable-gpu-vsync")

PROBE = r"""
(() => {
  if (window.__plumadriftProbe) return;
  const probe = window.__plumadriftProbe = {
    puts: 0, frameTimes: [], firstPut: null, contexts: [], keys: [], ticks: [],
    counting: false, errors: [],
  };
  let lastFrame = null;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const frame = document.timeline.currentTime;
    probe.puts++;
    if (probe.firstPut === null) probe.firstPut = performance.now();
    if (frame !== lastFrame) {
      lastFrame = frame;
      probe.frameTimes.push(frame);
      if (probe.frameTimes.length > 4000) probe.frameTimes.splice(0, 2000);
    }
    return put.apply(this, args);
  };
  for (const name of ["AudioContext", "webkitAudioContext"]) {
    const Base = window[name];
    if (!Base) continue;
    window[name] = class extends Base {
      constructor(...args) { super(...args); probe.contexts.push(this); }
    };
  }
  // Read once the whole dispatch is over, when every listener of the page has had it.
  window.addEventListener("keydown", (event) => {
    setTimeout(() => probe.keys.push([event.key, event.defaultPrevented]), 0);
  }, true);
  window.addEventListener("error", (event) => probe.errors.push(String(event.message)));
  // What the game writes, for the tests' messages when something goes wrong.
  probe.console = [];
  for (const level of ["log", "warn", "error"]) {
    const write = console[level];
    console[level] = (...args) => {
      probe.console.push(level + ": " + args.map(String).join(" "));
      if (probe.console.length > 200) probe.console.shift();
      return write.apply(console, args);
    };
  }
  const tick = (time) => {
    if (!probe.counting) return;
    probe.ticks.push(time);
    requestAnimationFrame(tick);
  };
  probe.count = (on) => {
    const was = probe.counting;
    probe.counting = on;
    if (on && !was) { probe.ticks = []; requestAnimationFrame(tick); }
  };
})();
"""


def unpack(into, zip_path=None):
    """The zip unpacked in the folder `into`; returns the folder that holds index.html."""
    with zipfile.ZipFile(zip_path or ZIP) as archive:
        archive.extractall(into)
    for folder, _, files in os.walk(into):
        if "index.html" in files:
            return folder
    raise AssertionError(f"no index.html in {zip_path or ZIP}")


# The scripts the page now being opened gets before its own, as its browser asked for them
# (Browser.open sets them): every page the servers send puts them first in its head, in each
# of its frames too, whatever the engine. Not every driver can add a script to a document
# before the page's own run (WebKit's WebDriver has no such command), nor to a frame of
# another origin (Chromium's DevTools script goes to the page's own process only).
_init_scripts = []


def _with_scripts(page, scripts):
    tags = "".join(f"<script>{source}</script>" for source in scripts).encode()
    match = re.search(rb"<head[^>]*>", page, re.I)
    at = match.end() if match else 0
    return page[:at] + tags + page[at:]


class _Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        self.server.requests.append(self.path)

    def end_headers(self):
        for name, value in self.server.headers.items():
            self.send_header(name, value)
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not path.endswith(".html") or not os.path.isfile(path):
            return super().send_head()
        with open(path, "rb") as page:
            body = _with_scripts(page.read(), _init_scripts)
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        # Made for the browser now opening it: never kept for the next.
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        return io.BytesIO(body)


class Server:
    """A plain static server of the folder on `address` (127.0.0.1; another loopback address
    is another origin), on a free port, in a thread of the tests' process; it keeps the path
    of every request it was asked for, sends `headers` with every answer, and puts the
    scripts of the browser now opening a page first in every page it sends."""

    def __init__(self, folder, address="127.0.0.1", headers=None):
        handler = functools.partial(_Handler, directory=folder)
        self.httpd = socketserver.ThreadingTCPServer((address, 0), handler)
        self.httpd.daemon_threads = True
        self.httpd.requests = []
        self.httpd.headers = dict(headers or {})
        self.origin = f"http://{address}:{self.httpd.server_address[1]}"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def requests(self):
        return self.httpd.requests

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _Sound:
    """A private PulseAudio server with one null sink, for browsers that play through one
    (Firefox, and WebKit through GStreamer): with no sound card and no sound server a page's
    audio context never runs. Started for the tests' process at its first use, ended at its
    exit; `env` points a browser at it."""

    process = None
    folder = None

    @classmethod
    def env(cls):
        if cls.process is None:
            cls.folder = tempfile.mkdtemp(prefix="plumadrift-pulse-")
            os.chmod(cls.folder, 0o700)
            socket = os.path.join(cls.folder, "native")
            cls.process = subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                 "--disallow-exit", "--disable-shm=yes", "--log-target=stderr",
                 "--load=module-null-sink sink_name=plumadrift",
                 f"--load=module-native-protocol-unix auth-anonymous=1 socket={socket}"],
                env=dict(os.environ, XDG_RUNTIME_DIR=cls.folder, HOME=cls.folder),
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
            atexit.register(cls.stop)
            wait_for(lambda: os.path.exists(socket) or cls.process.poll() is not None,
                     deadline=30, what="PulseAudio's socket")
            if cls.process.poll() is not None:
                raise RuntimeError("PulseAudio did not start")
        return {"PULSE_SERVER": "unix:" + os.path.join(cls.folder, "native")}

    @classmethod
    def stop(cls):
        if cls.process is not None:
            harness.end_process(cls.process)
            cls.process = None
            shutil.rmtree(cls.folder, ignore_errors=True)


def chromium_options(*flags, width=WIDTH, height=HEIGHT):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    # As root, as CI runs, Chromium has no sandbox of its own.
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                 f"--window-size={width},{height}", *flags):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    return options


class _Page:
    """What the tests do with a page, whatever the engine: each engine's class below gives
    the few things its driver does its own way (open, js, key_down and key_up, the pointer,
    touch, screenshot, another tab, the frames)."""

    engine = None
    # The address of the frame whose document scripts now run in (in_frame), or None.
    _in_frame = None

    def _setup(self, probe):
        self.init_scripts = [PROBE] if probe else []

    def add_init_script(self, source):
        """A script run in every document the page opens from now on, before its own."""
        self.init_scripts.append(source)

    def open(self, url):
        _init_scripts[:] = self.init_scripts
        self._open(url)

    def probe(self, field):
        return self.js(f"return window.__plumadriftProbe.{field}")

    def cdp(self, command, params=None):
        """The few commands of Chromium's DevTools protocol that cases use, done by this
        engine's own means; any other has no counterpart and skips the case."""
        params = params or {}
        if command == "Page.addScriptToEvaluateOnNewDocument":
            self.add_init_script(params["source"])
            return {}
        if command == "Page.captureScreenshot":
            image = self.screenshot()
            out = io.BytesIO()
            image.save(out, "PNG")
            return {"data": base64.b64encode(out.getvalue()).decode()}
        if command == "Page.bringToFront":
            return {}
        raise unittest.SkipTest(f"{command} is Chromium's; {self.engine}'s driver has none")

    @contextlib.contextmanager
    def in_frame(self, url):
        """Scripts, the canvas's place and the pointer in the frame of the page whose address
        starts with `url`, for the time of the `with`."""
        self._enter_frame(url)
        self._in_frame = url
        try:
            yield self
        finally:
            self._in_frame = None
            self._leave_frame()

    @property
    def _frame_offset(self):
        """Where the frame that scripts run in lies in the page, in the page's CSS pixels:
        input and screenshots are in the page's, the canvas's place in the frame's. Asked
        each time: the frame moves when its document goes fullscreen."""
        if self._in_frame is None:
            return (0, 0)
        with self.top():
            rect = self.js("for (const f of document.querySelectorAll('iframe')) {"
                           "  if (!f.src.startsWith(arguments[0])) continue;"
                           "  const r = f.getBoundingClientRect();"
                           "  return [r.left + f.clientLeft, r.top + f.clientTop]; }"
                           "return null", self._in_frame)
        if rect is None:
            raise AssertionError(f"the page has no frame at {self._in_frame}")
        return tuple(rect)

    # The game's canvas.

    def canvas_rect(self):
        """The canvas's place in its document in CSS pixels: (left, top, width, height)."""
        rect = self.js("const c = document.querySelector('canvas');"
                       "if (!c) return null; const r = c.getBoundingClientRect();"
                       "return [r.left, r.top, r.width, r.height]")
        if rect is None:
            raise AssertionError("the page has no canvas")
        return tuple(rect)

    def canvas_size(self):
        return tuple(self.js("const c = document.querySelector('canvas');"
                             "return c ? [c.width, c.height] : null") or ())

    def canvas(self):
        """The canvas's own pixels (its backing store) as an RGB image, or None before the
        page has a canvas."""
        url = self.js("const c = document.querySelector('canvas');"
                      "return c && c.width ? c.toDataURL('image/png') : null")
        if not url:
            return None
        image = Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1])))
        return image.convert("RGB")

    def screenshot(self):
        """What the page's viewport shows, in device pixels, as an RGB image."""
        return Image.open(io.BytesIO(self._screenshot_png())).convert("RGB")

    def shown(self):
        """What the page shows where the canvas lies, as the player sees it, scaled back to
        the game's size if the page shows it at another."""
        left, top, width, height = self.canvas_rect()
        offset = self._frame_offset
        left += offset[0]
        top += offset[1]
        image = self.screenshot()
        with self.top():
            scale = image.width / self.js("return window.innerWidth")
        image = image.crop(tuple(round(v * scale) for v in
                                 (left, top, left + width, top + height)))
        if image.size != (WIDTH, HEIGHT):
            image = image.resize((WIDTH, HEIGHT), Image.BILINEAR)
        return image

    @contextlib.contextmanager
    def top(self):
        """Scripts in the page's own document for the time of the `with`, from a frame."""
        yield self

    def wait_canvas(self, condition, what, deadline=DEADLINE):
        """Polls the canvas until condition(image) holds; returns that image."""
        def check():
            self.raise_page_errors()
            image = self.canvas()
            return image if image is not None and condition(image) else None
        return wait_for(check, deadline=deadline, interval=0.1, what=what)

    def raise_page_errors(self):
        errors = self.probe("errors")
        if errors:
            raise AssertionError(f"the page failed: {errors}")

    def page_text(self):
        """The text the page shows, outside the canvas."""
        return self.js("return document.body ? document.body.innerText : ''")

    def element_center(self, selector):
        """The middle of the page's element, in the page's CSS pixels, or an error when the
        page does not show it."""
        rect = self.js("const e = document.querySelector(arguments[0]);"
                       "if (!e) return null; const r = e.getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2, r.width]", selector)
        if not rect or not rect[2]:
            raise AssertionError(f"the page shows no {selector}")
        offset = self._frame_offset
        return rect[0] + offset[0], rect[1] + offset[1]

    # Input, as the browser gets it from the system.

    def keys(self, *names):
        """Presses and releases each key in turn."""
        for name in names:
            self.key_down(name)
            self.key_up(name)

    def _page_point(self, x, y):
        """The page's point over the game's point (x, y) of its 1280x960 picture."""
        left, top, width, height = self.canvas_rect()
        offset = self._frame_offset
        return offset[0] + left + x * width / WIDTH, offset[1] + top + y * height / HEIGHT

    def mouse(self, kind, x, y, buttons=0):
        """The mouse at the game's point (x, y): kind is mouseMoved, mousePressed or
        mouseReleased (the left button), as Chromium's DevTools name them."""
        self.pointer(kind, *self._page_point(x, y))

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, buttons=1)
        self.mouse("mouseReleased", x, y)

    def click_element(self, selector):
        """A click of the mouse in the middle of the page's element, as a player's."""
        x, y = self.element_center(selector)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.pointer(kind, x, y)

    def touch(self, kind, points=()):
        """A touch event: kind is touchStart, touchMove or touchEnd; points are the game's
        (x, y) of each finger still on the glass."""
        self.touch_at(kind, [self._page_point(x, y) for x, y in points])

    def tap(self, x, y):
        self.touch("touchStart", [(x, y)])
        self.touch("touchEnd")

    def tap_element(self, selector):
        """A tap in the middle of the page's element, such as one of its buttons."""
        self.touch_at("touchStart", [self.element_center(selector)])
        self.touch_at("touchEnd", [])

    def hide_and_show(self, seconds):
        """Another tab comes to the front for `seconds` (the page loses the focus and is
        hidden), then the page's tab again. The page's state is not asked while the other
        tab is in front: the drivers bring the tab they run a script in to the front."""
        self._new_tab()
        time.sleep(seconds)
        self._close_tab()
        wait_for(lambda: self.js("return document.visibilityState") == "visible",
                 what="the tab shown again")

    # Frames, measured from outside the game.

    def frame_times(self):
        """The animation frames (their times, in ms since the page opened) in which the
        page put something on the canvas."""
        return self.probe("frameTimes")

    def frames_per_second(self, seconds, from_first_frame=False, to_last_frame=False):
        """Frames put on the canvas per second over the next `seconds`, counted by the
        page's own animation-frame times, and the browser's animation frames per second
        over the same time. With `from_first_frame`, the time counts from the first frame
        put in it: for a round that a key has just resumed; with `to_last_frame`, up to the
        last: for a round that may end meanwhile, whose still message screen puts nothing.
        The time counted is left in `counted_seconds`."""
        self.js("window.__plumadriftProbe.count(true)")
        start = self.js("return document.timeline.currentTime")
        time.sleep(seconds)
        end = self.js("return document.timeline.currentTime")
        times = self.frame_times()
        ticks = self.probe("ticks")
        self.js("window.__plumadriftProbe.count(false)")
        put = [t for t in times if start < t <= end]
        if put and from_first_frame:
            start = put.pop(0)
        if put and to_last_frame:
            end = put[-1]
        span = (end - start) / 1000
        self.counted_seconds = span
        if span <= 0:
            return 0.0, 0.0
        ticked = [t for t in ticks if start < t <= end]
        return len(put) / span, len(ticked) / span

    def requested_urls(self):
        """Every address the page's document asked for: by the engine's own log where its
        driver has one (Chromium, Firefox), else by the page's Resource Timing."""
        return self.resource_urls()

    def resource_urls(self):
        """Every address the page's document loaded, by its own Resource Timing."""
        return self.js("return [location.href].concat(performance.getEntriesByType("
                       "'resource').map(e => e.name))")

    def process_ids(self):
        """The browser's processes: everything its driver started, and theirs."""
        return descendants(self._driver_pid())


class _Selenium(_Page):
    """What Chromium and WebKit share: a WebDriver server driven by Debian's Selenium."""

    def close(self):
        self.driver.quit()

    def _open(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def title(self):
        return self.driver.title

    def key_down(self, name):
        ActionChains(self.driver).key_down(name).perform()

    def key_up(self, name):
        ActionChains(self.driver).key_up(name).perform()

    def _enter_frame(self, url):
        for element in self.driver.find_elements(By.TAG_NAME, "iframe"):
            if (element.get_attribute("src") or "").startswith(url):
                self.driver.switch_to.frame(element)
                self._frame_element = element
                return
        raise AssertionError(f"the page has no frame at {url}")

    def _leave_frame(self):
        self.driver.switch_to.default_content()
        self._frame_element = None

    @contextlib.contextmanager
    def top(self):
        element = getattr(self, "_frame_element", None)
        if element is None:
            yield self
            return
        self.driver.switch_to.default_content()
        try:
            yield self
        finally:
            self.driver.switch_to.frame(element)

    def _new_tab(self):
        self._game_window = self.driver.current_window_handle
        self.driver.switch_to.new_window("tab")

    def _close_tab(self):
        self.driver.close()
        self.driver.switch_to.window(self._game_window)

    def _driver_pid(self):
        return self.driver.service.process.pid


class Browser(_Selenium):
    """One headless Chromium with one page, through chromedriver. `flags` are more of
    Chromium's switches; the page's viewport is `width` x `height` CSS pixels at `scale`
    device pixels each."""

    engine = "chromium"

    def __init__(self, *flags, width=WIDTH, height=HEIGHT, scale=1, touch=False, probe=True):
        self._setup(probe)
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER),
                                       options=chromium_options(*flags))
        try:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": scale,
                "mobile": False})
            if touch:
                self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                            {"enabled": True, "maxTouchPoints": 5})
        except Exception:
            self.driver.quit()
            raise

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def _screenshot_png(self):
        return base64.b64decode(self.cdp("Page.captureScreenshot", {"format": "png"})["data"])

    def pointer(self, kind, x, y):
        params = {"type": kind, "x": x, "y": y, "buttons": 0}
        if kind in ("mousePressed", "mouseReleased"):
            params.update(button="left", clickCount=1, buttons=int(kind == "mousePressed"))
        self.cdp("Input.dispatchMouseEvent", params)

    def touch_at(self, kind, points):
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": index} for index, (x, y) in enumerate(points)]})

    def _new_tab(self):
        super()._new_tab()

    def _close_tab(self):
        super()._close_tab()
        self.cdp("Page.bringToFront")

    def requested_urls(self):
        """Every address the browser asked for, by its network log."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls


ChromiumBrowser = Browser

# Selenium's names of keys (characters of Unicode's private area) as the DOM names them,
# for the engines not driven through Selenium.
_KEY_NAMES = {
    Keys.ARROW_LEFT: "ArrowLeft", Keys.ARROW_RIGHT: "ArrowRight", Keys.ARROW_UP: "ArrowUp",
    Keys.ARROW_DOWN: "ArrowDown", Keys.ESCAPE: "Escape", Keys.SPACE: " ", Keys.ENTER: "Enter",
    Keys.RETURN: "Enter", Keys.ALT: "Alt", Keys.SHIFT: "Shift", Keys.CONTROL: "Control",
    Keys.TAB: "Tab", Keys.BACKSPACE: "Backspace", Keys.PAGE_UP: "PageUp",
    Keys.PAGE_DOWN: "PageDown", Keys.HOME: "Home", Keys.END: "End", Keys.F11: "F11",
    Keys.F5: "F5", Keys.F12: "F12",
}


class FirefoxBrowser(_Page):
    """One headless Firefox ESR with one page, driven over WebDriver BiDi by puppeteer-core
    through tests/web/firefox_bridge.js (node, its packages installed by `npm ci` in
    tests/web). Firefox plays its sound into the tests' own PulseAudio null sink. Of
    Chromium's switches it knows the frame-rate limit's (UNTHROTTLED)."""

    engine = "firefox"

    def __init__(self, *flags, width=WIDTH, height=HEIGHT, scale=1, touch=False, probe=True):
        self._setup(probe)
        prefs = {
            # No first-run pages, no updates, no telemetry: nothing but the tests' servers.
            "browser.shell.checkDefaultBrowser": False,
            "app.update.disabledForTesting": True,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            # Sound only after the player's first key, click or tap, as Chromium and Safari
            # have it and as a player of Firefox may choose: by default Firefox lets a page's
            # audio start unasked, and the page's waking of it would go untested.
            # (Its own default, 1, blocks audible media but still lets a page's audio
            # context run unasked; 5 blocks both until the player's first input.)
            "media.autoplay.block-webaudio": True,
            "media.autoplay.default": 5,
            "media.autoplay.blocking_policy": 0,
            # Fullscreen at once, without the animation into it.
            "full-screen-api.transition-duration.enter": "0 0",
            "full-screen-api.transition-duration.leave": "0 0",
            "full-screen-api.warning.timeout": 0,
        }
        for flag in flags:
            if flag in UNTHROTTLED:
                # Animation frames back to back, as fast as the page takes them.
                prefs["layout.frame_rate"] = 0
            else:
                raise unittest.SkipTest(f"Chromium's {flag} has no counterpart in Firefox")
        if touch:
            prefs["dom.w3c_touch_events.enabled"] = 1
        self.process = subprocess.Popen(
            ["node", os.path.join(HERE, "firefox_bridge.js")], cwd=HERE,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self._id = 0
        try:
            self._call("launch", executable=FIREFOX, width=width, height=height, scale=scale,
                       touch=touch, prefs=prefs, env=_Sound.env())
            self._call("viewport", width=width, height=height, scale=scale, touch=touch)
        except Exception:
            self.close()
            raise

    def _call(self, command, **args):
        self._id += 1
        self.process.stdin.write(json.dumps({"id": self._id, "cmd": command, **args}) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f"the Firefox bridge ended at {command}")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"Firefox, {command}: {answer['error']}")
        return answer["value"]

    def close(self):
        if self.process.poll() is None:
            try:
                self._call("close")
            except (RuntimeError, OSError, ValueError):
                pass
            self.process.stdin.close()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def _open(self, url):
        self._call("open", url=url)

    def js(self, script, *args):
        return self._call("script", body=script, args=list(args))

    def title(self):
        return self._call("title")

    def _key(self, name):
        return _KEY_NAMES.get(name, name)

    def key_down(self, name):
        self._call("key", type="down", key=self._key(name))

    def key_up(self, name):
        self._call("key", type="up", key=self._key(name))

    def pointer(self, kind, x, y):
        kind = {"mouseMoved": "move", "mousePressed": "down", "mouseReleased": "up"}[kind]
        self._call("mouse", type=kind, x=x, y=y)

    def touch_at(self, kind, points):
        if len(points) > 1:
            raise unittest.SkipTest("the Firefox bridge touches with one finger")
        kind = {"touchStart": "start", "touchMove": "move", "touchEnd": "end"}[kind]
        x, y = points[0] if points else (0, 0)
        self._call("touch", type=kind, x=x, y=y)

    def _screenshot_png(self):
        return base64.b64decode(self._call("screenshot", clip=None))

    def _enter_frame(self, url):
        self._call("frame", url=url)
        self._frame_url = url

    def _leave_frame(self):
        self._call("frame", url=None)
        self._frame_url = None

    @contextlib.contextmanager
    def top(self):
        url = getattr(self, "_frame_url", None)
        if url is None:
            yield self
            return
        self._call("frame", url=None)
        try:
            yield self
        finally:
            self._call("frame", url=url)

    def _new_tab(self):
        self._call("newTab")

    def _close_tab(self):
        self._call("closeTab")

    def requested_urls(self):
        """Every address the browser asked for, as the driver saw the requests go."""
        return self._call("requests")

    def _driver_pid(self):
        return self.process.pid


class WebKitBrowser(_Selenium):
    """One WebKitGTK MiniBrowser with one page, through WebKitGTK's WebDriver
    (WebKitWebDriver, with Debian's Selenium), in a private Xvfb of its own; its sound goes
    through GStreamer to the tests' PulseAudio null sink. Its driver sets no device scale
    and has no touch and no switches: a case that needs one of those skips."""

    engine = "webkit"

    def __init__(self, *flags, width=WIDTH, height=HEIGHT, scale=1, touch=False, probe=True):
        if flags:
            raise unittest.SkipTest(f"Chromium's {' '.join(flags)}: WebKit has no such switch")
        if scale != 1:
            raise unittest.SkipTest("WebKit's WebDriver sets no device scale")
        if touch:
            raise unittest.SkipTest("WebKit's WebDriver on GTK sends no touch events")
        self._setup(probe)
        self.x = _Xvfb()
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        env = dict(os.environ, DISPLAY=self.x.display, XDG_RUNTIME_DIR=self.x.runtime_dir,
                   **_Sound.env())
        # Selenium's WebKitGTK class starts its driver in the tests' own environment: this
        # one starts it with the X server's and the sound's.
        self.service = WebKitGTKService(WEBKITDRIVER, env=env)
        try:
            self.service.start()
            self.driver = webdriver.Remote(command_executor=self.service.service_url,
                                           options=options)
        except Exception:
            self.service.stop()
            self.x.close()
            raise
        try:
            self.set_viewport(width, height)
        except Exception:
            self.close()
            raise

    def set_viewport(self, width, height):
        """The window sized so that its page's viewport is `width` x `height`: the window
        holds the browser's own bar above the page."""
        self.driver.set_window_rect(0, 0, width, height)
        outer = self.js("return [outerWidth - innerWidth, outerHeight - innerHeight]")
        self.driver.set_window_rect(0, 0, width + outer[0], height + outer[1])

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.service.stop()
            self.x.close()

    def _driver_pid(self):
        return self.service.process.pid

    def _screenshot_png(self):
        return self.driver.get_screenshot_as_png()

    def pointer(self, kind, x, y):
        actions = ActionBuilder(self.driver)
        action = actions.pointer_action.move_to_location(round(x), round(y))
        if kind == "mousePressed":
            action.pointer_down()
        elif kind == "mouseReleased":
            action.pointer_up()
        actions.perform()

    def touch_at(self, kind, points):
        raise unittest.SkipTest("WebKit's WebDriver on GTK sends no touch events")


class _Xvfb:
    """A private X server for a browser that needs one, big enough for a 1600x1200 window."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1280x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end, "rb") as reader:
            number = reader.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode()
        self.runtime_dir = tempfile.mkdtemp(prefix="plumadrift-runtime-")
        os.chmod(self.runtime_dir, 0o700)

    def close(self):
        harness.end_process(self.process)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


ENGINES = {"chromium": Browser, "firefox": FirefoxBrowser, "webkit": WebKitBrowser}


def descendants(pid):
    """Every process below `pid`, not `pid` itself."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


class PageTestCase:
    """Mixed into a unittest.TestCase: the zip unpacked once for the class and served. The
    class's `engine` (chromium, firefox or webkit) names the browser its pages open in."""

    engine = "chromium"

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="plumadrift-web-")
        cls.folder = unpack(cls.temp)
        cls.server = Server(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.temp)

    @property
    def browser_class(self):
        return ENGINES[self.engine]

    def browser(self, *flags, **kwargs):
        browser = self.browser_class(*flags, **kwargs)
        self.addCleanup(browser.close)
        return browser

    def open_game(self, *flags, url=None, **kwargs):
        """A browser with the game's page open (or the page at `url`) and its menu on the
        canvas."""
        browser = self.browser(*flags, **kwargs)
        browser.open(url or self.server.origin + "/index.html")
        browser.wait_canvas(harness.menu_showing, "the main menu on the canvas")
        return browser


def save_screenshot(image, name):
    harness.save_screenshot(image, "web-" + name)
