#!/usr/bin/env python3
"""What a paused round costs while its window is minimized: the share of one core that the
game's process and the X server use, as CPU time over wall time from /proc (the same
reading as bench_states.py), next to the same paused round shown. A benchmark: it prints
figures and never passes or fails.

    /usr/bin/python3 bench/bench_minimized.py [BUILD_DIR]     (default: build)

Each case runs the built game in a private Xvfb of its own size under the icewm window
manager (the harness of the program tests), with SDL's dummy audio driver: round 1, paused
by Escape, measured shown; then minimized by the window manager, measured again; then
restored, with no input after, where it notes when the window was mapped again and when each
screenshot taken after began, until one shows the paused frame. A screenshot of a 3840x2160
window takes seconds here, so these times only bound how soon the frame showed. The cases: the 1280x960 window on a 1600x1200
screen, and fullscreen (F11) on a 3840x2160 screen, where every paused frame is scaled up.

PLUMADRIFT_EXE, when set, names another build of the game, to compare before and after a
change.
"""

import os
import subprocess
import sys
import tempfile
import shutil
import time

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
            start = time.monotonic()
            subprocess.run(["wmctrl", "-i", "-a", hex(game.window)], env=x.env, check=True)
            harness.wait_for(lambda: viewable(x, game.window), interval=0.005,
                             what="the restored window")
            mapped = time.monotonic() - start
            # No input after the restore: the frame must come from the restore alone.
            shots = []
            while len(shots) < 20:
                taken = time.monotonic() - start
                shots.append((taken, paused(game.shot())))
                if shots[-1][1]:
                    break
            seen = [f"{taken * 1000:.0f} ms {'paused frame' if ok else 'other'}"
                    for taken, ok in shots]
            note = (f"restored: mapped after {mapped * 1000:.0f} ms; shots begun at "
                    + ", ".join(seen))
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
