#!/usr/bin/env python3
"""What a paused round costs while its window is minimized: the share of one core that the
game's process and the X server use, as CPU time over wall time from /proc (the same
reading as bench_states.py), next to the same paused round shown. A benchmark: it prints
figures and never passes or fails.

    /usr/bin/python3 bench/bench_minimized.py [BUILD_DIR]     (default: build)

Each case runs the built game in a private Xvfb of its own size under the icewm window
manager (the harness of the program tests), with SDL's dummy audio driver: round 1, paused
by Escape, measured shown; then minimized by the window manager, measured again; then
restored, with no input after, where it notes how long the window took to be viewable again
after the request, and the paused frame after that (the band of its line read from the X
server every millisecond or so). The cases: the 1280x960 window on a 1600x1200
screen, and fullscreen (F11) on a 3840x2160 screen, where every paused frame is scaled up.

PLUMADRIFT_EXE, when set, names another build of the game, to compare before and after a
change.
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bench_states  # noqa: E402  (sets up the harness's environment from BUILD_DIR)
import harness  # noqa: E402
import play_test  # noqa: E402

SECONDS = 8.0
CASES = [
    ("window 1280x960, screen 1600x1200", "1600x1200", False),
    ("fullscreen, screen 3840x2160", "3840x2160", True),
]


def paused(image):
    picture = harness.game_picture(image)
    return (harness.dark_fraction(picture, play_test.PAUSE_TEXT) > 0.05
            and harness.mean_luminance(picture, play_test.SKY_PATCH) > 200)


class XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class PauseLine:
    """Reads the band of a window where the paused frame's line stands, straight from the X
    server with Xlib: a few milliseconds a look, where a screenshot of a 3840x2160 window
    takes seconds. X errors (a window not viewable) are ignored; the look then finds
    nothing."""

    ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

    def __init__(self, x, window, size):
        self.xlib = ctypes.CDLL("libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_ulong, ctypes.c_int]
        self.xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.ignore = self.ERROR_HANDLER(lambda display, error: 0)
        self.xlib.XSetErrorHandler(self.ignore)
        self.display = self.xlib.XOpenDisplay(x.display.encode())
        self.window = window
        # The line's box in the game, 420..860 by 460..500, where the window shows it.
        left, top, right, bottom = harness.picture_place(*size)
        scale = (right - left) / harness.WIDTH
        self.box = (left + int(420 * scale), top + int(460 * scale),
                    int(440 * scale), int(40 * scale))

    def shows_line(self):
        """Whether the band shows black letters on the veil: the paused frame."""
        x, y, w, h = self.box
        image = self.xlib.XGetImage(self.display, self.window, x, y, w, h, 0xFFFFFFFF, 2)
        self.xlib.XSync(self.display, 0)
        if not image:
            return False
        ximage = image.contents
        if ximage.bits_per_pixel != 32:
            return False
        data = numpy.ctypeslib.as_array(ximage.data, shape=(ximage.bytes_per_line * h,))
        pixels = data.reshape(h, ximage.bytes_per_line)[:, :w * 4].reshape(h, w, 4)
        luminance = pixels[:, :, :3].astype(numpy.int32).sum(axis=2) // 3
        # Images are left to the process's end: a few hundred small ones.
        return (luminance < 60).mean() > 0.05 and (luminance > 200).mean() > 0.5

    def close(self):
        self.xlib.XCloseDisplay(self.display)


def viewable(x, window):
    info = subprocess.run(["xwininfo", "-id", hex(window)], env=x.env, capture_output=True,
                          text=True).stdout
    return "IsViewable" in info


def run_case(name, screen, fullscreen):
    """Returns [(row, game share, X share, note)] for the case."""
    x = harness.XServer(screen)
    wm = harness.IceWM(x)
    work = tempfile.mkdtemp(prefix="plumadrift-bench-")
    rows = []
    try:
        harness.copy_assets(work)
        game = harness.ManagedGame(x, work)
        try:
            game.wait_window()
            game.wait_screen(lambda i: play_test.menu_showing(harness.game_picture(i)),
                             "the main menu")
            if fullscreen:
                game.key("F11")
                harness.wait_for(lambda: game.geometry()[2:] == x.screen,
                                 what="the fullscreen window")
            game.key("1")
            game.wait_screen(lambda i: play_test.playing(harness.game_picture(i)), "round 1")
            game.key("Escape")
            game.wait_screen(paused, "the pause")
            time.sleep(1)
            pid, x_pid = game.process.pid, x.process.pid
            rows.append((f"{name}, paused, shown",
                         *bench_states.measure(pid, x_pid, SECONDS), ""))
            subprocess.run(["xdotool", "windowminimize", hex(game.window)], env=x.env,
                           check=True)
            harness.wait_for(lambda: not viewable(x, game.window), what="the minimized window")
            time.sleep(1)
            rows.append((f"{name}, paused, minimized",
                         *bench_states.measure(pid, x_pid, SECONDS), ""))
            line = PauseLine(x, game.window, game.size())
            try:
                start = time.monotonic()
                subprocess.run(["wmctrl", "-i", "-a", hex(game.window)], env=x.env,
                               check=True)
                harness.wait_for(lambda: viewable(x, game.window), interval=0.002,
                                 what="the restored window")
                mapped = time.monotonic() - start
                # No input after the restore: the frame must come from the restore alone.
                harness.wait_for(line.shows_line, deadline=10, interval=0.001,
                                 what="the paused frame")
                shown = time.monotonic() - start
            finally:
                line.close()
            note = (f"restored: viewable after {mapped * 1000:.0f} ms, paused frame "
                    f"{(shown - mapped) * 1000:.0f} ms later")
            rows[-1] = (*rows[-1][:3], note)
        finally:
            game.stop()
    finally:
        wm.close()
        x.close()
        shutil.rmtree(work, ignore_errors=True)
    return rows


def main():
    print(f"Plumadrift, a paused round minimized, {time.strftime('%Y-%m-%d %H:%M')}, "
          f"load average before: {os.getloadavg()[0]:.2f}")
    print(f"game: {os.environ['PLUMADRIFT_EXE']}")
    rows = []
    for case in CASES:
        rows.extend(run_case(*case))
    print("share of one core: CPU time over wall time over "
          f"{SECONDS:.0f} s, from /proc (threads' schedstat)")
    print(f"{'state':<52} {'game':>7} {'X server':>9}")
    for row, game, xserver, note in rows:
        print(f"{row:<52} {game * 100:6.1f}% {xserver * 100:8.1f}%"
              + (f"   {note}" if note else ""))
    print("target: the game's share while minimized at most 1%")


if __name__ == "__main__":
    main()
