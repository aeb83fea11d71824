"""Shared harness for the tests of the built program.

Every test module starts its own virtual X server, runs the real executable in it and
drives it the way a player would: keys, pointer moves and clicks through xdotool, close
requests through the xprobe helper, and pixels read from the window itself. The Wayland
tests run a weston compositor inside that X server and read the game's pixels from the
compositor's output.

The tests find what they need in the environment, set by tests/program/CMakeLists.txt:
PLUMADRIFT_EXE (the built game), PLUMADRIFT_SOURCE_DIR (for assets/), PLUMADRIFT_XPROBE
(the helper), PLUMADRIFT_BUILD_DIR and PLUMADRIFT_SCREENSHOTS.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import numpy
from PIL import Image

EXE = os.environ.get("PLUMADRIFT_EXE", "")
SOURCE_DIR = os.environ.get("PLUMADRIFT_SOURCE_DIR", "")
XPROBE = os.environ.get("PLUMADRIFT_XPROBE", "")
BUILD_DIR = os.environ.get("PLUMADRIFT_BUILD_DIR", "")
SCREENSHOTS = os.environ.get("PLUMADRIFT_SCREENSHOTS", "")
# Whether the game under test is built with AddressSanitizer and its leak checker.
SANITIZED = os.environ.get("PLUMADRIFT_SANITIZE", "OFF").upper() in ("ON", "1", "TRUE")

WIDTH, HEIGHT = 1280, 960
CAPTION = "Plumadrift"
# Generous: the machine running the tests may be a loaded 2-core one.
DEADLINE = 30.0


def wait_for(condition, deadline=DEADLINE, interval=0.05, what="a condition"):
    """Polls condition() until it returns a true value, which is returned; fails after
    the deadline."""
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out after {deadline:.0f} s waiting for {what}")
        time.sleep(interval)


def wait_steady(reading, quiet, what):
    """Waits until reading() gives the same value twice, `quiet` seconds apart: whatever was
    moving it (a window manager, a browser's layout) has done."""
    def steady():
        before = reading()
        time.sleep(quiet)
        return reading() == before

    wait_for(steady, what=what)


def end_process(process):
    """Asks a server of the tests to end, and kills it if it does not within 10 s."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class XServer:
    """A private Xvfb, by default bigger than the game's window so that the window does not
    sit at the screen's origin and window coordinates must be translated; `screen` gives
    another size as "WIDTHxHEIGHT". A watcher records every top-level window that gets
    mapped, with whether it had its icon and caption then. `depth` is the screen's colour
    depth: 16, 24 or 30 (deep colour)."""

    def __init__(self, screen="1600x1200", depth=24):
        read_end, write_end = os.pipe()
        self.screen = tuple(int(n) for n in screen.split("x"))
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen}x{depth}",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as reader:
            # Xvfb writes its display number once it accepts clients.
            while not number.endswith(b"\n"):
                chunk = reader.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        # A session directory as a desktop has one; without it the media layer's probe for
        # other display systems complains on stderr.
        self.runtime_dir = tempfile.mkdtemp(prefix="plumadrift-runtime-")
        os.chmod(self.runtime_dir, 0o700)
        self.env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir)
        self.markers = set()
        self._maps_file = tempfile.NamedTemporaryFile(prefix="plumadrift-maps-", delete=False)
        self.watcher = subprocess.Popen([XPROBE, "watch"], env=self.env,
                                        stdout=self._maps_file, stderr=subprocess.DEVNULL)
        wait_for(lambda: "ready" in self._map_text(), what="the map watcher")

    def _map_text(self):
        with open(self._maps_file.name) as maps:
            return maps.read()

    def maps(self):
        """Every map seen so far, as (window id, had an icon, caption) in order."""
        seen = []
        for line in self._map_text().splitlines():
            if line.startswith("map "):
                window, icon, name = line[4:].split(" ", 2)
                seen.append((int(window, 16), icon == "icon=1", name[len("name="):]))
        return seen

    def settle_maps(self):
        """Waits until the watcher has seen everything mapped so far: maps a marker window
        and waits for it to be reported, since the server reports maps in order. Returns
        every map but the markers': in a private server, the game's windows."""
        marker = int(subprocess.run([XPROBE, "mark"], env=self.env, capture_output=True,
                                    text=True, check=True).stdout.strip(), 16)
        self.markers.add(marker)
        wait_for(lambda: any(w == marker for w, _, _ in self.maps()),
                 what="the marker window's map")
        return [m for m in self.maps() if m[0] not in self.markers]

    def close(self):
        for process in (self.watcher, self.process):
            end_process(process)
        os.unlink(self._maps_file.name)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


class GameTestCase:
    """Mixed into a unittest.TestCase: one X server for the class, of the size in the
    class's `screen` if it has one, and a working directory with a copy of the game's
    assets."""

    @classmethod
    def setUpClass(cls):
        cls.x = XServer(getattr(cls, "screen", "1600x1200"))
        cls.work = tempfile.mkdtemp(prefix="plumadrift-")
        copy_assets(cls.work)

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
        shutil.rmtree(cls.work)


class DesktopTestCase(GameTestCase):
    """A GameTestCase whose X server also runs the icewm window manager with its panel."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.wm = IceWM(cls.x)

    @classmethod
    def tearDownClass(cls):
        cls.wm.close()
        super().tearDownClass()


def copy_assets(into):
    """A private copy of the game's assets in the directory `into`; returns its path."""
    target = os.path.join(into, "assets")
    shutil.copytree(os.path.join(SOURCE_DIR, "assets"), target)
    return target


class Game:
    """One run of the game in an X server."""

    def __init__(self, xserver, cwd, exe=None, env=None, args=()):
        self.x = xserver
        self.env = dict(xserver.env, SDL_AUDIODRIVER="dummy")
        if env:
            self.env.update(env)
        self.env = {k: v for k, v in self.env.items() if v is not None}
        self._stderr = tempfile.TemporaryFile()
        self._stderr_text = None
        self.process = subprocess.Popen([exe or EXE, *args], cwd=cwd, env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=self._stderr)
        self.window = None

    # Start and end.

    def _viewable(self, window):
        info = subprocess.run(["xwininfo", "-id", hex(window)], env=self.x.env,
                              capture_output=True, text=True)
        return info.returncode == 0 and "IsViewable" in info.stdout

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError(
                f"the game ended ({self.process.returncode}) before its window showed: "
                f"{self.stderr()}")
        # The newest of the game's windows: the media layer may replace the first one.
        ours = [w for w, _, name in self.x.maps() if name == CAPTION]
        if ours and self._viewable(ours[-1]):
            return ours[-1]
        return None

    def geometry(self):
        """The window's place on the screen and its size: (x, y, width, height)."""
        info = subprocess.run(["xwininfo", "-id", hex(self.window)], env=self.x.env,
                              capture_output=True, text=True, check=True).stdout
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def wait_settled(self, quiet=0.3):
        """Waits until a window manager has done with the window after a change (fullscreen
        and back): its place, its size and the keyboard's focus unchanged for `quiet`
        seconds. A late move puts the pointer elsewhere than meant, and a late loss of the
        focus pauses a round that a key then resumes."""
        def state():
            focus = subprocess.run(["xdotool", "getwindowfocus"], env=self.x.env,
                                   capture_output=True, text=True).stdout.strip()
            return self.geometry(), focus

        wait_steady(state, quiet, "the window manager to leave the window be")

    def wait_window(self):
        """Waits until the game's window is mapped; returns its id."""
        self.window = wait_for(self._find_window, what="the game's window")
        # With no window manager the keyboard follows the pointer: rest it inside the
        # window, away from the menu's options, also in a window smaller than the game's.
        width = self.geometry()[2]
        self.point(40 * width // WIDTH, 900 * width // WIDTH)
        return self.window

    def wait_menu(self):
        """Waits until the start-up has ended and the main menu shows: its title's black
        text in the middle of the light menu background. Returns the screenshot."""
        return self.wait_screen(menu_showing, "the main menu")

    def wait_exit(self, deadline=DEADLINE):
        try:
            return self.process.wait(deadline)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the game did not end within {deadline:.0f} s") from None

    def stderr(self):
        if self._stderr_text is not None:
            return self._stderr_text
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def stop(self):
        """Ends the game if a test left it running."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        if self._stderr_text is None:
            self._stderr_text = self.stderr()
            self._stderr.close()

    def request_close(self):
        """What a window manager sends when the player closes the window."""
        subprocess.run([XPROBE, "close", hex(self.window)], env=self.x.env, check=True)

    def key_and_close(self, name):
        """Presses and releases a key and sends a close request, all in one X flush, so
        that the game takes them from its queue together."""
        subprocess.run([XPROBE, "keyclose", hex(self.window), name], env=self.x.env,
                       check=True)

    # Input.

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.x.env, check=True)

    def key(self, name):
        self._xdotool("key", "--clearmodifiers", name)

    def key_down(self, name):
        self._xdotool("keydown", name)

    def key_up(self, name):
        self._xdotool("keyup", name)

    def point(self, x, y):
        self._xdotool("mousemove", "--window", str(self.window), str(x), str(y))

    def click(self, x, y):
        self.point(x, y)
        self._xdotool("click", "1")

    # Output.

    def shot(self):
        """The window's pixels right now, as an RGB image."""
        return window_pixels(self.x, self.window)

    def wait_screen(self, condition, what, deadline=DEADLINE):
        """Polls screenshots until condition(image) holds; returns that image."""
        def check():
            if self.process.poll() is not None:
                raise AssertionError(f"the game ended ({self.process.returncode}) while "
                                     f"waiting for {what}: {self.stderr()}")
            try:
                image = self.shot()
            except subprocess.CalledProcessError:
                # The window was replaced while the game started: follow the new one.
                self.window = self._find_window() or self.window
                return None
            return image if condition(image) else None
        return wait_for(check, deadline=deadline, interval=0.1, what=what)


def window_pixels(xserver, window):
    """An X window's pixels right now, as an RGB image."""
    with tempfile.NamedTemporaryFile(suffix=".ppm") as ppm:
        subprocess.run([XPROBE, "shot", hex(window), ppm.name], env=xserver.env, check=True)
        image = Image.open(ppm.name)
        image.load()
    return image.convert("RGB")


def save_screenshot(image, name):
    """Keeps a screenshot of the suite in the screenshots directory."""
    if SCREENSHOTS:
        os.makedirs(SCREENSHOTS, exist_ok=True)
        image.save(os.path.join(SCREENSHOTS, name + ".png"))


# Pixel measures over regions, given as (left, top, right, bottom) with right and bottom
# excluded.

def luminance(pixel):
    r, g, b = pixel
    return (299 * r + 587 * g + 114 * b) // 1000


def pixels(image, box):
    return list(image.crop(box).getdata())


def dark_fraction(image, box, below=60):
    """The share of pixels in box darker than `below`: text in black on a light ground."""
    values = pixels(image, box)
    return sum(1 for p in values if luminance(p) < below) / len(values)


def mean_luminance(image, box):
    values = pixels(image, box)
    return sum(luminance(p) for p in values) / len(values)


def mean_colour(image, box):
    values = pixels(image, box)
    return tuple(sum(p[c] for p in values) / len(values) for c in range(3))


# A patch of open sky in the menu's corner, where nothing is drawn over the background.
MENU_PATCH = (20, 20, 180, 180)
_menu_picture = []


def menu_picture():
    """assets/main.jpg stretched to the window, as the game shows it under the menu."""
    if not _menu_picture:
        with Image.open(os.path.join(SOURCE_DIR, "assets", "main.jpg")) as picture:
            _menu_picture.append(picture.convert("RGB").resize((WIDTH, HEIGHT),
                                                               Image.BILINEAR))
            _menu_picture.append(mean_colour(_menu_picture[0], MENU_PATCH))
    return _menu_picture[0]


def menu_background_showing(image):
    """The patch looks as it does in assets/main.jpg stretched to the window."""
    menu_picture()
    seen = mean_colour(image, MENU_PATCH)
    return all(abs(a - b) < 12 for a, b in zip(seen, _menu_picture[1]))


def menu_showing(image):
    """The main menu: the title's black letters just above the window's middle row, over
    the menu background."""
    return dark_fraction(image, (540, 440, 740, 478)) > 0.08 and menu_background_showing(image)


def is_orange(pixel):
    r, g, b = pixel
    return r > 200 and 80 < g < 190 and b < 90


class Weston:
    """A real Wayland compositor with a seat: weston on its X11 backend inside a private
    Xvfb, drawing with pixman, listening on a socket of its own in the X server's private
    runtime directory. Its output is a window of the Xvfb at the screen's origin, so that
    screen coordinates are the compositor's, and keys and pointer moves sent to the Xvfb
    reach the compositor's seat."""

    def __init__(self, xserver, width=1600, height=1100):
        self.x = xserver
        self.socket = f"plumadrift-wayland-{os.getpid()}"
        self.size = (width, height)
        self._log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--use-pixman", f"--socket={self.socket}",
             f"--width={width}", f"--height={height}", "--idle-time=0"],
            env=xserver.env, stdout=self._log, stderr=subprocess.STDOUT)
        self.output = wait_for(self._find_output, what="weston's output window")
        wait_for(lambda: os.path.exists(os.path.join(xserver.runtime_dir, self.socket)),
                 what="weston's socket")

    def _find_output(self):
        if self.process.poll() is not None:
            raise AssertionError(f"weston ended ({self.process.returncode}): {self.log()}")
        found = [w for w, _, name in self.x.maps() if name.startswith("Weston Compositor")]
        return found[-1] if found else None

    def log(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")[-2000:]

    def shot(self):
        """What the compositor shows right now, as an RGB image."""
        return window_pixels(self.x, self.output)

    def close(self):
        end_process(self.process)
        self._log.close()


def find_menu(image, size=(WIDTH, HEIGHT)):
    """Where the game's picture, shown at `size`, lies in a larger image showing the main
    menu: the offset (x, y) at which the stretched menu background matches best on a grid of
    points clear of the menu's text, or None if it matches nowhere."""
    width, height = size
    picture = menu_picture()
    if size != (WIDTH, HEIGHT):
        picture = picture.resize(size, Image.BILINEAR)
    reference = numpy.asarray(picture, dtype=numpy.int32)
    seen = numpy.asarray(image, dtype=numpy.int32)
    ys, xs = numpy.meshgrid(numpy.arange(20 * height // HEIGHT, height, 80 * height // HEIGHT),
                            numpy.arange(20 * width // WIDTH, width, 80 * width // WIDTH),
                            indexing="ij")
    clear = ~((ys > 420 * height // HEIGHT) & (ys < 660 * height // HEIGHT)
              & (xs > 480 * width // WIDTH) & (xs < 800 * width // WIDTH))
    ys, xs = ys[clear], xs[clear]
    expected = reference[ys, xs]
    range_y = seen.shape[0] - height + 1
    range_x = seen.shape[1] - width + 1
    if range_x < 1 or range_y < 1:
        return None
    best = None
    for oy in range(range_y):
        # Every x offset of this row at once: points by offsets by channels.
        rows = seen[oy + ys]
        cols = xs[None, :] + numpy.arange(range_x)[:, None]
        samples = rows[numpy.arange(len(ys))[None, :], cols]
        cost = numpy.abs(samples - expected[None, :, :]).mean(axis=(1, 2))
        ox = int(cost.argmin())
        if best is None or cost[ox] < best[0]:
            best = (float(cost[ox]), ox, oy)
    return (best[1], best[2]) if best[0] < 12 else None


class WaylandGame(Game):
    """One run of the game as a native Wayland client of a Weston compositor: SDL's wayland
    video driver and no X display to fall back to. The compositor places the window where
    it likes, so its place is found in the compositor's output once the menu shows; input
    goes through the Xvfb to the compositor's seat."""

    def __init__(self, weston, cwd):
        # Under the sanitizer build, the Wayland stack that SDL loads (Mesa's EGL, libdecor's
        # cairo plugin and fontconfig) keeps memory to the end of the process and unwinds
        # without frame pointers, so its reports name no caller that could be told apart from
        # ours. Leaks are not looked for here; the X11 and in-process runs of the same code
        # still look for them, and memory errors are caught here as everywhere.
        # SDL draws a Wayland window's surface through OpenGL (EGL). weston draws with pixman
        # here and offers no GPU device, and the machine has none: Mesa is told to render in
        # software, as it ends up doing anyway. Otherwise newer Mesa (26) writes on stderr each
        # GPU driver it tries and does not find before it falls back.
        asan = os.environ.get("ASAN_OPTIONS", "")
        super().__init__(weston.x, cwd, env={
            "DISPLAY": None, "WAYLAND_DISPLAY": weston.socket, "SDL_VIDEODRIVER": "wayland",
            "LIBGL_ALWAYS_SOFTWARE": "1",
            "ASAN_OPTIONS": (asan + ":" if asan else "") + "detect_leaks=0"})
        self.weston = weston
        self.origin = None

    def wait_menu(self):
        """Waits for the main menu in the compositor's output; returns it, cut to the
        game's window."""
        def check():
            if self.process.poll() is not None:
                raise AssertionError(f"the game ended ({self.process.returncode}) before "
                                     f"its menu showed: {self.stderr()}")
            output = self.weston.shot()
            origin = find_menu(output)
            if origin is None:
                return None
            window = output.crop((*origin, origin[0] + WIDTH, origin[1] + HEIGHT))
            if not menu_showing(window):
                return None
            self.origin = origin
            return window
        window = wait_for(check, interval=0.2, what="the main menu in the compositor")
        # Rest the pointer in the window, away from the menu's options.
        self.point(40, 900)
        return window

    def shot(self):
        x, y = self.origin
        return self.weston.shot().crop((x, y, x + WIDTH, y + HEIGHT))

    def point(self, x, y):
        """Moves the pointer to (x, y) of the game's window."""
        self._xdotool("mousemove", str(self.origin[0] + x), str(self.origin[1] + y))

    def request_close(self, width=WIDTH):
        """A click on the close button of the title bar that the client draws for its
        window, `width` wide: the right-most button of the bar just above the window's top
        edge."""
        x, y = self.origin[0] + width - 14, self.origin[1] - 12
        # weston follows the X pointer only once the pointer has entered its output window,
        # and the pointer of a new Xvfb already lies inside that window when it maps: no
        # entry is ever seen, and pointer moves inside go unnoticed. So the pointer first
        # leaves the output, below it, then comes onto the button and rests a moment before
        # the click, which is given again while the game still runs, as a player would.
        for _ in range(3):
            self._xdotool("mousemove", str(x), str(self.weston.size[1] + 10))
            time.sleep(0.1)
            self._xdotool("mousemove", str(x), str(y))
            time.sleep(0.2)
            self._xdotool("click", "1")
            try:
                self.process.wait(2)
                return
            except subprocess.TimeoutExpired:
                pass


def picture_place(width, height):
    """Where a window of the given size shows the game's picture, as the game places it:
    the largest 4:3 rectangle that fits, centred, as (left, top, right, bottom)."""
    k = min(width // 4, height // 3)
    left, top = (width - 4 * k) // 2, (height - 3 * k) // 2
    return (left, top, left + 4 * k, top + 3 * k)


def bars_black(image):
    """Everything of the window outside the game's picture is black."""
    left, top, right, bottom = picture_place(*image.size)
    seen = numpy.asarray(image, dtype=numpy.int32)
    outside = numpy.ones(seen.shape[:2], dtype=bool)
    outside[top:bottom, left:right] = False
    return not outside.any() or int(seen[outside].max()) < 16


def game_picture(image):
    """The game's picture in a screenshot of its window of any size, scaled back to the
    game's 1280x960."""
    box = picture_place(*image.size)
    picture = image.crop(box)
    return picture if picture.size == (WIDTH, HEIGHT) else picture.resize((WIDTH, HEIGHT),
                                                                        Image.BILINEAR)


def picture_difference(a, b):
    """The mean difference of two pictures of the same size, per channel from 0 to 255."""
    return float(numpy.abs(numpy.asarray(a, dtype=numpy.int32)
                           - numpy.asarray(b, dtype=numpy.int32)).mean())


class IceWM:
    """A reparenting window manager with a panel, as many players have it: icewm, running
    in an X server of ours. It frames windows, gives new ones the focus, and obeys the
    desktop's requests to make a window fullscreen, resize, minimize and activate it."""

    def __init__(self, xserver):
        self.x = xserver
        self._log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(["icewm"], env=xserver.env, stdout=self._log,
                                        stderr=subprocess.STDOUT)
        wait_for(self._managing, what="icewm to manage the screen")

    def _managing(self):
        if self.process.poll() is not None:
            self._log.seek(0)
            raise AssertionError(f"icewm ended: {self._log.read().decode(errors='replace')}")
        return subprocess.run(["wmctrl", "-m"], env=self.x.env, capture_output=True,
                              text=True).returncode == 0

    def close(self):
        end_process(self.process)
        self._log.close()


class ManagedGame(Game):
    """One run of the game under a window manager, which maps a frame of its own around the
    game's window: the window is found by its caption instead of by its map."""

    def _find_window(self):
        if self.process.poll() is not None:
            raise AssertionError(
                f"the game ended ({self.process.returncode}) before its window showed: "
                f"{self.stderr()}")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                f"^{CAPTION}$"], env=self.x.env, capture_output=True,
                               text=True).stdout.split()
        return int(found[-1]) if found else None

    def size(self):
        return self.geometry()[2:]

    def wmctrl(self, *args):
        subprocess.run(["wmctrl", "-i", "-r", hex(self.window), *args], env=self.x.env,
                       check=True)
