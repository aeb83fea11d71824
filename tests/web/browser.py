"""Shared harness of the browser tests: the web zip unpacked and served by a plain static
server on this machine, and Debian's headless Chromium driven through its WebDriver
(python3-selenium with chromium-driver), as a player meets the game in a page.

Nothing here looks inside the game. A small probe script, put into every page before the
page's own scripts run, watches the page from outside at the browser's interfaces:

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
PLUMADRIFT_SCREENSHOTS, and optionally PLUMADRIFT_CHROMIUM and PLUMADRIFT_CHROMEDRIVER.
"""

import base64
import functools
import http.server
import io
import os
import shutil
import socketserver
import sys
import tempfile
import threading
import time
import zipfile

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "program"))
import harness  # noqa: E402  (the program tests' harness: pictures, regions, X servers)
from harness import HEIGHT, WIDTH, wait_for  # noqa: E402,F401

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402,F401

ZIP = os.environ.get("PLUMADRIFT_WEB_ZIP", "")
CHROMIUM = os.environ.get("PLUMADRIFT_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("PLUMADRIFT_CHROMEDRIVER", "/usr/bin/chromedriver")

# Generous: a loaded 2-core machine compiles the game's WebAssembly on first load.
DEADLINE = 60.0

# Without a frame-rate limit, Chromium makes animation frames back to back as fast as the
# page takes them, as a screen of any refresh rate would: 144 Hz and beyond.
UNTHROTTLED = ("--disable-frame-rate-limit", "--disable-gpu-vsync")

PROBE = r"""
(() => {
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


class _Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        self.server.requests.append(self.path)


class Server:
    """A plain static server of the folder on 127.0.0.1, on a free port, in a thread of
    the tests' process; it keeps the path of every request it was asked for."""

    def __init__(self, folder):
        handler = functools.partial(_Handler, directory=folder)
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.httpd.daemon_threads = True
        self.httpd.requests = []
        self.origin = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def requests(self):
        return self.httpd.requests

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def chromium_options(*flags, width=WIDTH, height=HEIGHT):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    # As root, as CI runs, Chromium has no sandbox of its own.
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                 f"--window-size={width},{height}", *flags):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    return options


class Browser:
    """One headless Chromium with one page. `flags` are more of Chromium's switches;
    the page's viewport is `width` x `height` CSS pixels at `scale` device pixels each."""

    def __init__(self, *flags, width=WIDTH, height=HEIGHT, scale=1, touch=False, probe=True):
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER),
                                       options=chromium_options(*flags))
        try:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": scale,
                "mobile": False})
            if touch:
                self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                            {"enabled": True, "maxTouchPoints": 5})
            if probe:
                self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": PROBE})
        except Exception:
            self.driver.quit()
            raise

    def close(self):
        self.driver.quit()

    def open(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def probe(self, field):
        return self.js(f"return window.__plumadriftProbe.{field}")

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    # The game's canvas.

    def canvas_rect(self):
        """The canvas's place in the page in CSS pixels: (left, top, width, height)."""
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

    def shown(self):
        """What the page shows where the canvas lies, as the player sees it, scaled back to
        the game's size if the page shows it at another."""
        left, top, width, height = self.canvas_rect()
        shot = self.cdp("Page.captureScreenshot", {"format": "png", "clip": {
            "x": left, "y": top, "width": width, "height": height, "scale": 1}})
        image = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        if image.size != (WIDTH, HEIGHT):
            image = image.resize((WIDTH, HEIGHT), Image.BILINEAR)
        return image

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

    # Input, as the browser gets it from the system.

    def keys(self, *names):
        """Presses and releases each key in turn."""
        actions = ActionChains(self.driver)
        for name in names:
            actions.key_down(name).key_up(name)
        actions.perform()

    def key_down(self, name):
        ActionChains(self.driver).key_down(name).perform()

    def key_up(self, name):
        ActionChains(self.driver).key_up(name).perform()

    def _page_point(self, x, y):
        """The page's point over the game's point (x, y) of its 1280x960 picture."""
        left, top, width, height = self.canvas_rect()
        return left + x * width / WIDTH, top + y * height / HEIGHT

    def mouse(self, kind, x, y, buttons=0):
        px, py = self._page_point(x, y)
        params = {"type": kind, "x": px, "y": py}
        if kind in ("mousePressed", "mouseReleased"):
            params.update(button="left", clickCount=1)
        params["buttons"] = buttons
        self.cdp("Input.dispatchMouseEvent", params)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, buttons=1)
        self.mouse("mouseReleased", x, y)

    def touch(self, kind, points=()):
        """A touch event: kind is touchStart, touchMove or touchEnd; points are the game's
        (x, y) of each finger still on the glass."""
        touch_points = []
        for index, (x, y) in enumerate(points):
            px, py = self._page_point(x, y)
            touch_points.append({"x": px, "y": py, "id": index})
        self.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": touch_points})

    def tap(self, x, y):
        self.touch("touchStart", [(x, y)])
        self.touch("touchEnd")

    def tap_element(self, selector):
        """A tap in the middle of the page's element, such as one of its buttons."""
        rect = self.js("const e = document.querySelector(arguments[0]);"
                       "if (!e) return null; const r = e.getBoundingClientRect();"
                       "return [r.left + r.width / 2, r.top + r.height / 2, r.width]", selector)
        if not rect or not rect[2]:
            raise AssertionError(f"the page shows no {selector}")
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart",
                                              "touchPoints": [{"x": rect[0], "y": rect[1]}]})
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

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

    # Processes, for the figures.

    def process_ids(self):
        """The browser's processes: everything the WebDriver server started, and theirs."""
        return descendants(self.driver.service.process.pid)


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
    """Mixed into a unittest.TestCase: the zip unpacked once for the class and served."""

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="plumadrift-web-")
        cls.folder = unpack(cls.temp)
        cls.server = Server(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.temp)

    def browser(self, *flags, **kwargs):
        browser = Browser(*flags, **kwargs)
        self.addCleanup(browser.close)
        return browser

    def open_game(self, *flags, **kwargs):
        """A browser with the game's page open and its menu on the canvas."""
        browser = self.browser(*flags, **kwargs)
        browser.open(self.server.origin + "/index.html")
        browser.wait_canvas(harness.menu_showing, "the main menu on the canvas")
        return browser


def save_screenshot(image, name):
    harness.save_screenshot(image, "web-" + name)
