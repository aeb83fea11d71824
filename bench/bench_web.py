#!/usr/bin/env python3
"""What the game costs in a web page, measured from outside in headless Chromium: the web
zip unpacked and served by a plain static server on this machine, as in the browser tests
(tests/web/browser.py). A benchmark: it prints figures and never passes or fails.

    /usr/bin/python3 bench/bench_web.py [ZIP] [BUILD_DIR]
        (default: the newest dist/plumadrift-*-web.zip, and build/ for the desktop game)

- Frames put on the canvas per second in round 1 and in its pause, over several seconds,
  with Chromium's frame rate limited to the display's 60 Hz and with the limit off, where
  animation frames come as fast as the page takes them; and the browser's own animation
  frames per second meanwhile. A paused round's frames show nothing new and put nothing on
  the canvas, so its figure is about 0.
- Time to the first frame: from the page's opening (its navigation start) to the first
  picture the game puts on the canvas, in a new browser each time (nothing cached), and on
  a reload (cached).
- The zip's size, and each member's.
- The idle main menu's CPU cost: CPU time per second of wall time of all of Chromium's
  processes (browser, renderer, GPU and utility processes, from /proc) with the menu open
  and no input, against the same browser showing a blank page from the same server, and a
  blank page that asks for the gamepads once (as SDL does when it starts), and one that only
  listens for a gamepad being plugged in: either sets Chromium polling for gamepads for as
  long as the page is open; taking turns, each three times.
- A round's CPU cost: Chromium's processes during round 1, against the desktop game and its
  X server (a private Xvfb, as the program tests run it) during round 1 of the same build's
  desktop game, one after the other, each twice, taking turns. Chromium's share is also given
  by process (the page's renderer, the GPU process that composites, the audio service, the
  browser), and once more with the page's audio context suspended, which stops the
  soundtrack's mixing, to show what sound costs.
- Round 1 against a page that does nothing but move a square on a canvas of the game's size,
  the least a moving picture costs there, and against that page with what else a round asks
  of Chromium, one thing more at a time (a soundtrack and a pad listener, then a second moving
  rectangle far from the first: REFERENCES): each in a browser of its own, all measured at
  once, five times, and the median of the round's ratio to each.

- WebKit (PLUMADRIFT_BENCH_PARTS=webkit, not taken by default): Debian's WebKitGTK, its
  MiniBrowser driven by WebKitWebDriver in a private Xvfb, showing round 1 and the page that
  moves a square: frames put on the canvas per second, and per frame put, the CPU time of
  the web process's main thread (the page's script, the game's WebAssembly and the canvas
  calls), of its compositing (Mesa's llvmpipe threads: WebKit composites the page with
  OpenGL, in software here) and of all of WebKit's processes.

PLUMADRIFT_BENCH_PARTS=rates,first,idle,round (all by default) picks the figures to take.
"""

import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
args = sys.argv[1:]
ZIP = os.path.abspath(args[0]) if args else max(
    glob.glob(os.path.join(SOURCE, "dist", "plumadrift-*-web.zip")) or [""],
    key=lambda p: os.path.getmtime(p) if p else 0)
BUILD = os.path.abspath(args[1] if len(args) > 1 else os.path.join(SOURCE, "build"))
os.environ["PLUMADRIFT_WEB_ZIP"] = ZIP
os.environ.setdefault("PLUMADRIFT_EXE", os.path.join(BUILD, "plumadrift"))
os.environ["PLUMADRIFT_SOURCE_DIR"] = SOURCE
os.environ["PLUMADRIFT_XPROBE"] = os.path.join(BUILD, "tests", "program", "xprobe")
os.environ.pop("PLUMADRIFT_SCREENSHOTS", None)
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
sys.dont_write_bytecode = True

import browser  # noqa: E402
import harness  # noqa: E402
import play_test  # noqa: E402

RATE_SECONDS = 5.0
IDLE_SECONDS = 10.0
IDLE_TURNS = 3
BLANK = "<!doctype html><title>blank</title>"
PADS = ("<!doctype html><title>pads</title>"
        "<script>navigator.getGamepads(); addEventListener('gamepadconnected', () => {});</script>")
LISTENER = ("<!doctype html><title>pad listener</title>"
            "<script>addEventListener('gamepadconnected', () => {});</script>")
# The least a page showing a moving picture can cost: a 1280x960 opaque canvas fitted to the
# page as the game's is, on which each animation frame puts one 96x96 square that moves, from
# a picture kept in memory (as the game's present does, with a dirty rectangle).
CANVAS = """<!doctype html><title>canvas</title>
<style>html, body { margin: 0; height: 100%; overflow: hidden; background: #000; }
canvas { position: absolute; }</style>
<canvas id="c" width="1280" height="960"></canvas>
<script>
const canvas = document.getElementById('c');
const k = Math.max(1, Math.min(Math.floor(innerWidth / 4), Math.floor(innerHeight / 3)));
canvas.style.width = 4 * k + 'px';
canvas.style.height = 3 * k + 'px';
canvas.style.left = Math.floor((innerWidth - 4 * k) / 2) + 'px';
canvas.style.top = Math.floor((innerHeight - 3 * k) / 2) + 'px';
const context = canvas.getContext('2d', {alpha: false});
const picture = context.createImageData(1280, 960);
for (let i = 0; i < picture.data.length; i += 4) {
  picture.data[i] = (i >> 4) & 255; picture.data[i + 1] = (i >> 12) & 255;
  picture.data[i + 2] = 200; picture.data[i + 3] = 255;
}
context.putImageData(picture, 0, 0);
let n = 0;
function frame() {
  n = (n + 1) % 1000;
  context.putImageData(picture, 0, 0, n, 400 + (n % 7), 96, 96);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>"""
# What else a round asks of Chromium, beside its picture, added to that page one at a time:
# - a soundtrack, made in the page's ScriptProcessorNode 1024 frames at a time at the context's
#   own rate, as SDL's audio feeds the game's mixer, and a listener for a gamepad being plugged
#   in, which sets the browser polling for pads (the page's first key starts the sound);
# - and a second rectangle far below the square, moving the other way, as the balloon patrols
#   the bottom while Vexlo falls: Chromium redraws one rectangle around all of a frame's changes
#   on a canvas (UNION_OF_PUTS): about 360,000 pixels a frame here, against 9,216 for the
#   square alone and 320,000 to 690,000 in round 1, as the clouds rise.
SOUND = """<script>
addEventListener('gamepadconnected', () => {});
const audio = new AudioContext();
const node = audio.createScriptProcessor(1024, 0, 2);
let phase = 0;
node.onaudioprocess = (event) => {
  const left = event.outputBuffer.getChannelData(0);
  const right = event.outputBuffer.getChannelData(1);
  for (let i = 0; i < left.length; i++) {
    phase += 0.0314;
    left[i] = right[i] = 0.1 * Math.sin(phase);
  }
};
node.connect(audio.destination);
addEventListener('keydown', () => audio.resume());
</script>"""
SQUARE = "context.putImageData(picture, 0, 0, n, 400 + (n % 7), 96, 96);"
SECOND_RECTANGLE = "context.putImageData(picture, 0, 0, 1100 - n % 900, 848, 128, 112);"
REFERENCES = (
    ("a page moving a square on a canvas", CANVAS),
    ("the same with a soundtrack and a pad listener", CANVAS + SOUND),
    ("the same and a second rectangle far below",
     CANVAS.replace(SQUARE, SQUARE + "\n  " + SECOND_RECTANGLE) + SOUND),
)
# Which figures to take: all of them unless PLUMADRIFT_BENCH_PARTS names some of
# "rates,first,idle,round".
PARTS = set(os.environ.get("PLUMADRIFT_BENCH_PARTS", "rates,first,idle,round").split(","))
# Round 1 lasts about 16 s unsteered; its clouds may meet Vexlo after 8.
ROUND_SECONDS = 5.0
# Turns of round 1 measured at once with the pages that only move a picture.
ROUND_TURNS = 5
FIRST_FRAME_RUNS = 5
TICKS = os.sysconf("SC_CLK_TCK")


def run_time(pids):
    """CPU time used so far by the processes, all their threads, in seconds: from each
    thread's schedstat (nanoseconds), else the process's stat (clock ticks)."""
    total = 0.0
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
            for tid in tasks:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as stat:
                    total += int(stat.read().split()[0]) / 1e9
        except FileNotFoundError:
            try:
                with open(f"/proc/{pid}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / TICKS
            except FileNotFoundError:
                pass
    return total


def share_of_a_core(pids_now, seconds):
    """CPU time per second of wall time of the processes over `seconds`, all together."""
    return sum(shares_by_kind(pids_now, seconds).values())


def process_kind(pid):
    """What a process of Chromium's is for, from its command line: the browser itself, the
    renderer (the page: its script, the game's WebAssembly, the canvas), the GPU process
    (compositing, in software here), a utility (audio, network, storage) or the WebDriver
    server."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as line:
            # Chromium writes its processes' titles over their command lines, one string.
            args = line.read().decode(errors="replace").replace("\0", " ").split()
    except FileNotFoundError:
        return "gone"
    if not args:  # a process that has ended but not yet been waited for
        return "gone"
    if "chromedriver" in os.path.basename(args[0]):
        return "driver"
    kind = next((a.split("=", 1)[1] for a in args if a.startswith("--type=")), "browser")
    if kind == "utility":
        service = next((a.split("=", 1)[1] for a in args
                        if a.startswith("--utility-sub-type=")), "")
        kind = "utility " + service.split(".")[0]
    return kind


def shares_by_thread(pids_now, seconds):
    """CPU time per second of wall time of the processes' threads over `seconds`, by process
    kind (process_kind) and thread name, (kind, name): threads of one name in one kind of
    process are summed (Chromium's pools run several of each). pids_now() gives the processes
    to count (read again at the end, so that one started meanwhile counts)."""
    before_pids = pids_now()
    kinds = {pid: process_kind(pid) for pid in before_pids}
    before = thread_times(before_pids)
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    shares = {}
    for (pid, tid), total in thread_times(set(before_pids) | set(pids_now())).items():
        key = (kinds.get(pid) or process_kind(pid), comm_name(pid, tid))
        shares[key] = shares.get(key, 0.0) + (total - before.get((pid, tid), 0.0)) / wall
    return shares


def shares_by_kind(pids_now, seconds):
    """shares_by_thread summed by process kind."""
    shares = {}
    for (kind, _), share in shares_by_thread(pids_now, seconds).items():
        shares[kind] = shares.get(kind, 0.0) + share
    return shares


def print_kinds(shares):
    print("    by process: " + ", ".join(f"{kind} {100 * share:.1f}" for kind, share in
                                          sorted(shares.items(), key=lambda k: -k[1])))


def open_game(server, *flags, script=None):
    page = browser.Browser(*flags)
    if script:
        page.add_init_script(script)
    page.open(server.origin + "/index.html")
    page.wait_canvas(harness.menu_showing, "the main menu")
    return page


def rates(server):
    rows = []
    for name, flags in (("limited to 60 Hz", ()), ("no frame-rate limit", browser.UNTHROTTLED)):
        page = open_game(server, *flags)
        try:
            page.keys("1")
            page.wait_canvas(play_test.playing, "round 1")
            time.sleep(0.5)
            play, play_ticks = page.frames_per_second(RATE_SECONDS)
            page.keys(browser.Keys.ESCAPE)
            page.wait_canvas(lambda i: harness.dark_fraction(i, play_test.PAUSE_TEXT) > 0.05,
                             "the pause")
            time.sleep(0.5)
            pause, pause_ticks = page.frames_per_second(RATE_SECONDS)
        finally:
            page.close()
        rows.append((name, play, play_ticks, pause, pause_ticks))
    return rows


def first_frames(server):
    cold, warm = [], []
    for _ in range(FIRST_FRAME_RUNS):
        page = browser.Browser()
        try:
            page.open(server.origin + "/index.html")
            browser.wait_for(lambda: page.probe("firstPut") is not None,
                             deadline=browser.DEADLINE, what="the first frame")
            cold.append(page.probe("firstPut"))
            page.wait_canvas(harness.menu_showing, "the main menu")
            page.driver.refresh()
            browser.wait_for(lambda: page.probe("firstPut") is not None,
                             deadline=browser.DEADLINE, what="the first frame again")
            warm.append(page.probe("firstPut"))
        finally:
            page.close()
    return cold, warm


def idle_costs(server, folder):
    """Shares of a core of a blank page, a blank page that asks for the gamepads and the idle
    menu, each measured IDLE_TURNS times, taking turns."""
    for name, text in (("blank.html", BLANK), ("pads.html", PADS), ("listener.html", LISTENER)):
        with open(os.path.join(folder, name), "w") as page:
            page.write(text)
    shares = {"blank page": [], "blank page asking for gamepads": [],
              "blank page listening for gamepads": [], "idle main menu": []}
    for _ in range(IDLE_TURNS):
        for name, url in (("blank page", "/blank.html"),
                          ("blank page asking for gamepads", "/pads.html"),
                          ("blank page listening for gamepads", "/listener.html")):
            page = browser.Browser(probe=False)
            try:
                page.open(server.origin + url)
                time.sleep(2)
                shares[name].append(share_of_a_core(page.process_ids, IDLE_SECONDS))
            finally:
                page.close()
        page = open_game(server)
        try:
            time.sleep(2)
            shares["idle main menu"].append(share_of_a_core(page.process_ids, IDLE_SECONDS))
        finally:
            page.close()
    return shares


def round_in_tab(server, silent=False):
    """Chromium's shares of a core by process kind during round 1, and whether the round
    ended while measured; `silent` suspends the page's audio first, to show what the
    soundtrack and its mixing cost."""
    page = open_game(server)
    try:
        page.keys("1")
        page.wait_canvas(play_test.playing, "round 1")
        if silent:
            page.js("const a = Module.SDL2 && Module.SDL2.audioContext;"
                    "if (a) { a.suspend(); }")
        time.sleep(0.5)
        shares = shares_by_kind(page.process_ids, ROUND_SECONDS)
        ended = not play_test.playing(page.canvas())
    finally:
        page.close()
    return shares, ended


# The rectangle around all that one animation frame put on the canvas, which is what
# Chromium redraws of it: its pixels summed over the frames since the sums were last reset.
UNION_OF_PUTS = """
const union = window.__benchUnion = {frames: 0, pixels: 0, frame: null, box: null};
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
  const [image, dx, dy, x = 0, y = 0, w = image.width, h = image.height] = args;
  const frame = document.timeline.currentTime;
  if (frame !== union.frame) {
    if (union.box) {
      union.pixels += (union.box[2] - union.box[0]) * (union.box[3] - union.box[1]);
      union.frames++;
    }
    union.frame = frame;
    union.box = null;
  }
  const [left, top] = [dx + Math.max(x, 0), dy + Math.max(y, 0)];
  const [right, bottom] = [dx + Math.min(x + w, image.width), dy + Math.min(y + h, image.height)];
  const box = union.box || [left, top, right, bottom];
  union.box = [Math.min(box[0], left), Math.min(box[1], top), Math.max(box[2], right),
               Math.max(box[3], bottom)];
  return put.apply(this, args);
};
"""
RESET_UNION = "window.__benchUnion.frames = 0; window.__benchUnion.pixels = 0;"
READ_UNION = ("const u = window.__benchUnion;"
              "return u.frames ? Math.round(u.pixels / u.frames) : 0;")


def round_beside_references(server, folder):
    """Round 1 in the tab and each of the REFERENCES pages, each in a browser of its own, all
    measured at once over the same ROUND_SECONDS. This machine's speed changes from one minute
    to the next (the same page has cost twice as much a minute later); pages measured together
    share it, so their ratio holds where figures taken one after the other do not. Returns
    each one's share of a core (all of its browser's processes), those shares by thread
    (shares_by_thread) and the pixels a frame of the rectangle around what the frame put on
    its canvas (UNION_OF_PUTS), the round's first; whether the round ended while measured;
    and the state of any reference's sound that did not run after its key."""
    pages = []
    try:
        # The references first: the round starts last, so that it is still on when measured.
        for index, (_, text) in enumerate(REFERENCES):
            name = f"reference-{index}.html"
            with open(os.path.join(folder, name), "w") as page_file:
                page_file.write(text)
            page = browser.Browser(probe=False)
            pages.append(page)
            page.add_init_script(UNION_OF_PUTS)
            page.open(f"{server.origin}/{name}")
            page.keys("1")
        game = open_game(server, script=UNION_OF_PUTS)
        pages.insert(0, game)
        game.keys("1")
        game.wait_canvas(play_test.playing, "round 1")
        time.sleep(0.5)
        for page in pages:
            page.js(RESET_UNION)
        shares = [0.0] * len(pages)
        threads_of = [{} for _ in pages]

        def measure(index):
            threads_of[index] = shares_by_thread(pages[index].process_ids, ROUND_SECONDS)
            shares[index] = sum(threads_of[index].values())

        threads = [threading.Thread(target=measure, args=(index,)) for index in range(len(pages))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        unions = [page.js(READ_UNION) for page in pages]
        ended = not play_test.playing(game.canvas())
        quiet = [state for state in (page.js("return typeof audio === 'undefined' ? 'running'"
                                             " : audio.state") for page in pages[1:])
                 if state != "running"]
        return shares, threads_of, unions, ended, quiet
    finally:
        for page in pages:
            page.close()


MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
# Counts the animation frames in which the page put something on the canvas.
COUNT_PUTS = """
const count = window.__benchPuts = {frames: 0, last: null};
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function (...args) {
  const frame = document.timeline.currentTime;
  if (frame !== count.last) { count.last = frame; count.frames++; }
  return put.apply(this, args);
};
"""


def thread_times(pids):
    """CPU time so far of each thread of the processes, in seconds, by (process, thread)."""
    times = {}
    for pid in pids:
        try:
            for tid in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{tid}/schedstat") as stat:
                    times[(pid, int(tid))] = int(stat.read().split()[0]) / 1e9
        except FileNotFoundError:
            pass
    return times


def comm_name(pid, tid=None):
    """The name of a process, or of one of its threads, as the kernel keeps it."""
    path = f"/proc/{pid}/comm" if tid is None else f"/proc/{pid}/task/{tid}/comm"
    try:
        with open(path) as name:
            return name.read().strip()
    except FileNotFoundError:
        return "gone"


def webkit_page(url, game):
    """Frames put per second in WebKit over ROUND_SECONDS, and per frame put, the CPU ms of
    the web process's main thread, of the llvmpipe threads and of all of WebKit's processes."""
    from selenium import webdriver
    from selenium.webdriver.common.action_chains import ActionChains
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    driver = webdriver.WebKitGTK(options=options)
    try:
        driver.set_window_size(browser.WIDTH, browser.HEIGHT)
        driver.get(url)
        if game:
            canvas = browser.wait_for(
                lambda: driver.execute_script(
                    "const c = document.querySelector('canvas');"
                    "return c && c.getBoundingClientRect().width > 0 ? c : null"),
                deadline=browser.DEADLINE, what="the game's canvas")
            time.sleep(2)
            ActionChains(driver).move_to_element(canvas).click().send_keys("1").perform()
        time.sleep(2)
        driver.execute_script(COUNT_PUTS)
        pids = descendants_of(driver.service.process.pid)
        web = [pid for pid in pids if comm_name(pid) == "WebKitWebProces"]
        before = thread_times(pids)
        start = driver.execute_script("return performance.now()")
        time.sleep(ROUND_SECONDS)
        after = thread_times(pids)
        frames, end = driver.execute_script(
            "return [window.__benchPuts.frames, performance.now()]")
    finally:
        driver.quit()
    used = {key: after[key] - before.get(key, 0.0) for key in after}
    main = sum(t for (pid, tid), t in used.items() if pid == tid and pid in web)
    llvmpipe = sum(t for (pid, tid), t in used.items()
                   if comm_name(pid, tid).startswith("llvmpipe"))
    per_frame = 1000 / max(frames, 1)
    return (frames / ((end - start) / 1000), main * per_frame, llvmpipe * per_frame,
            sum(used.values()) * per_frame)


def descendants_of(pid):
    return browser.descendants(pid)


def webkit(server, folder):
    """webkit_page for round 1 and the moving square, taking turns, each twice, in a
    private Xvfb (no window manager: MiniBrowser's window is the screen's)."""
    with open(os.path.join(folder, "canvas.html"), "w") as text:
        text.write(CANVAS)
    read_end, write_end = os.pipe()
    x = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24",
                          "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as reader:
        number = reader.readline().strip()
    display = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = ":" + number
    try:
        rows = []
        for _ in range(2):
            for name, url, game in (("round 1", "/index.html", True),
                                    ("moving square", "/canvas.html", False)):
                rows.append((name, *webkit_page(server.origin + url, game)))
        return rows
    finally:
        if display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = display
        x.terminate()
        x.wait()


def round_on_desktop():
    x = harness.XServer()
    work = tempfile.mkdtemp(prefix="plumadrift-bench-")
    harness.copy_assets(work)
    game = harness.Game(x, work)
    try:
        game.wait_window()
        game.wait_screen(play_test.menu_showing, "the main menu")
        game.key("1")
        game.wait_screen(play_test.playing, "round 1")
        time.sleep(0.5)
        pids = [game.process.pid, x.process.pid]
        before = {pid: run_time([pid]) for pid in pids}
        start = time.monotonic()
        time.sleep(ROUND_SECONDS)
        wall = time.monotonic() - start
        game_share = (run_time([pids[0]]) - before[pids[0]]) / wall
        x_share = (run_time([pids[1]]) - before[pids[1]]) / wall
        ended = not play_test.playing(game.shot())
    finally:
        game.stop()
        x.close()
        shutil.rmtree(work)
    return game_share, x_share, ended


def main():
    if not os.path.isfile(ZIP):
        sys.exit(f"bench_web: no zip at {ZIP!r}; make it with scripts/package-web.sh")
    print(f"zip: {ZIP}")
    print(f"load average at the start: {os.getloadavg()[0]:.2f}")
    temp = tempfile.mkdtemp(prefix="plumadrift-bench-web-")
    folder = browser.unpack(temp)
    server = browser.Server(folder)
    try:
        with zipfile.ZipFile(ZIP) as archive:
            members = [(info.filename, info.file_size, info.compress_size)
                       for info in archive.infolist()]
        print(f"\n## The zip: {os.path.getsize(ZIP)} bytes ({os.path.getsize(ZIP) / 2**20:.2f} MiB)")
        for name, size, packed in sorted(members, key=lambda m: -m[2])[:8]:
            print(f"  {name:50} {size:>10} bytes, {packed:>9} packed")

        if "rates" in PARTS:
            print("\n## Frames put on the canvas per second (browser's animation frames/s)")
            print(f"{'browser':22} {'play':>8} {'(rAF)':>8} {'pause':>8} {'(rAF)':>8}")
            for name, play, play_ticks, pause, pause_ticks in rates(server):
                print(f"{name:22} {play:8.1f} {play_ticks:8.0f} {pause:8.1f} {pause_ticks:8.0f}")

        if "first" in PARTS:
            cold, warm = first_frames(server)
            print("\n## First frame on the canvas, ms from the page's opening")
            print(f"  new browser: median {statistics.median(cold):.0f}  "
                  f"(runs: {', '.join(f'{t:.0f}' for t in cold)})")
            print(f"  reload:      median {statistics.median(warm):.0f}  "
                  f"(runs: {', '.join(f'{t:.0f}' for t in warm)})")

        if "idle" in PARTS:
            shares = idle_costs(server, folder)
            print(f"\n## Idle, Chromium's processes, % of a core over {IDLE_SECONDS:.0f} s")
            for name, values in shares.items():
                print(f"  {name:32} median {100 * statistics.median(values):5.2f}  "
                      f"({', '.join(f'{100 * v:.2f}' for v in values)})")
            menu = statistics.median(shares["idle main menu"])
            for name in ("blank page", "blank page asking for gamepads",
                         "blank page listening for gamepads"):
                print(f"  menu - {name}: {100 * (menu - statistics.median(shares[name])):+.2f}")

        if "round" in PARTS:
            print(f"\n## Round 1, % of a core over {ROUND_SECONDS:.0f} s")
            tabs, desktops = [], []
            for _ in range(2):
                shares, ended = round_in_tab(server)
                tabs.append(sum(shares.values()))
                print(f"  tab (all of Chromium):      {100 * tabs[-1]:6.1f}"
                      + ("  THE ROUND ENDED WHILE MEASURED" if ended else ""))
                print_kinds(shares)
                shares, ended = round_in_tab(server, silent=True)
                print(f"  tab, the page's audio suspended: {100 * sum(shares.values()):6.1f}"
                      + ("  THE ROUND ENDED WHILE MEASURED" if ended else ""))
                print_kinds(shares)
                game_share, x_share, ended = round_on_desktop()
                desktops.append(game_share + x_share)
                print(f"  desktop game + Xvfb:        {100 * (game_share + x_share):6.1f}"
                      f"  (game {100 * game_share:.1f}, Xvfb {100 * x_share:.1f})"
                      + ("  THE ROUND ENDED WHILE MEASURED" if ended else ""))
            print(f"  tab / desktop (medians): "
                  f"{statistics.median(tabs) / statistics.median(desktops):.2f}")

            print(f"\n## Round 1 and the pages that only move a picture, all at once, % of a "
                  f"core over {ROUND_SECONDS:.0f} s")
            ratios = {name: [] for name, _ in REFERENCES}
            for turn in range(ROUND_TURNS):
                shares, threads_of, unions, ended, quiet = round_beside_references(server,
                                                                                   folder)
                print(f"  turn {turn + 1}: round 1 in the tab {100 * shares[0]:.1f}"
                      f" (changed rectangle {unions[0]} px a frame)"
                      + ("  THE ROUND ENDED WHILE MEASURED" if ended else "")
                      + (f"  A PAGE'S SOUND DID NOT RUN ({', '.join(quiet)})" if quiet else ""))
                for (name, _), share, union in zip(REFERENCES, shares[1:], unions[1:]):
                    ratios[name].append(shares[0] / share)
                    print(f"    {name}: {100 * share:.1f} ({ratios[name][-1]:.2f} x;"
                          f" {union} px a frame)")
                if turn == 0:
                    for name, threads in (("round 1", threads_of[0]),
                                          (REFERENCES[0][0], threads_of[1])):
                        print(f"    by thread, {name}: " + ", ".join(
                            f"{kind}: {thread} {100 * share:.1f}" for (kind, thread), share
                            in sorted(threads.items(), key=lambda t: -t[1]) if share >= 0.001))
            for name, values in ratios.items():
                print(f"  tab / {name} (median of the turns): {statistics.median(values):.2f}")

        if "webkit" in PARTS:
            print(f"\n## WebKit (MiniBrowser in Xvfb), over {ROUND_SECONDS:.0f} s; "
                  "CPU ms per frame put")
            print(f"{'page':16} {'frames/s':>9} {'main thread':>12} {'llvmpipe':>9} {'all':>7}")
            for name, rate, main, llvmpipe, total in webkit(server, folder):
                print(f"{name:16} {rate:9.1f} {main:12.1f} {llvmpipe:9.1f} {total:7.1f}")
    finally:
        server.close()
        shutil.rmtree(temp)


if __name__ == "__main__":
    main()
