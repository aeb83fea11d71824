#!/usr/bin/env python3
"""What each state of the game costs: CPU time per second of wall time of the game's process
and of the X server, read from /proc (each thread's schedstat, else the process's stat),
next to the in-process CPU time of one frame
and of presenting, and the pacer's intervals. A benchmark: it prints figures and never
passes or fails.

    /usr/bin/python3 bench/bench_states.py [BUILD_DIR]     (default: build)
    /usr/bin/python3 bench/bench_states.py BUILD_DIR sizes   (play at each size only)

Everything runs in one private Xvfb (the harness of the program tests), with SDL's dummy
audio driver as in those tests. The built game is driven as a player would: the idle main
menu (pointer resting in the window, clear of the options), the idle rules screen, round 1
of play, pause and a round's message screen. The game cannot be brought to a round with
full quotas without playing it through, so a round held at round 10's full quotas (20
clouds, 5 birds) is measured in-process instead: `bench_states play 10` runs the round
loop's frame, presenting and pacing in the same X server, and is measured the same way
from outside. `bench_states play 1` and `bench_states pause` do the same for round 1, its
2 clouds in view as the game shows them for most of the round, and for its paused frames,
to compare with the game. No pad can be plugged into the game here (there is no
/dev/uinput), so the idle main menu, rules screen and win screen are run in-process as well,
as the game runs them with its own wait (`bench_states idle`), without a pad and with a
virtual pad plugged in, and measured from outside the same way.

Each frame's work is measured twice: back to back (`bench_states frames`), and inside the
paced loop, where frames come at their own rate. The second is the work as the game does
it: `bench_states gaps` shows that drawing the sky costs about twice as much 16.7 ms after
the last copy as right after it, even when the thread spins through the gap and never
sleeps, since on a shared machine the 10 MB of sky and window surface leave the cache in
that time.

Play at each size of the picture (a 1280x960 window, the window on a 3840x2160 screen, and
fullscreen on 2560x1920, 3840x2160 and 1920x1080 screens) runs the game under icewm in an
Xvfb of each size; with PLUMADRIFT_EXE_BEFORE set, that build runs too, taking turns with
this one size by size, so that before and after come from one run.

Presenting only the changed areas against presenting every frame whole, in-process
(`bench_states play ROUND FRAMES [whole] [fullscreen]`), at rounds 1, 5 and 10 held at their
full quotas, in the 1280x960 window, the 2560x1920 window on a 3840x2160 screen and
fullscreen on that screen, each size in an Xvfb of its own under icewm, the two ways taking
turns:

    /usr/bin/python3 bench/bench_states.py BUILD_DIR changes

A paused round beside play, in-process (`bench_states pause FRAMES` and `bench_states play 1
FRAMES`), in the 1280x960 window and fullscreen on 3840x2160, each in an Xvfb of its own
under icewm; with PLUMADRIFT_STATES_BEFORE naming another build's bench_states, that build
runs too, taking turns with this one:

    PLUMADRIFT_STATES_BEFORE=/path/bench_states /usr/bin/python3 bench/bench_states.py BUILD_DIR pause

Rounds 1, 5 and 10 held at their full quotas (`bench_states play ROUND FRAMES [fullscreen]`),
in the same two sizes, this build and the one PLUMADRIFT_STATES_BEFORE names taking turns
round by round:

    PLUMADRIFT_STATES_BEFORE=/path/bench_states /usr/bin/python3 bench/bench_states.py BUILD_DIR rounds

PLUMADRIFT_EXE, when set, names another build of the game for the rows marked (game), to
compare before and after a change; the in-process rows always come from BUILD_DIR.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build"))
os.environ.setdefault("PLUMADRIFT_EXE", os.path.join(BUILD, "plumadrift"))
os.environ["PLUMADRIFT_SOURCE_DIR"] = SOURCE
os.environ["PLUMADRIFT_XPROBE"] = os.path.join(BUILD, "tests", "program", "xprobe")
os.environ.pop("PLUMADRIFT_SCREENSHOTS", None)
sys.path.insert(0, os.path.join(SOURCE, "tests", "program"))
sys.dont_write_bytecode = True

import harness  # noqa: E402
import play_test  # noqa: E402

STATES = os.path.join(BUILD, "bench", "bench_states")
TICKS = os.sysconf("SC_CLK_TCK")
IDLE_SECONDS = 8.0
BUSY_SECONDS = 8.0
# Round 1 lasts about 16 s if Vexlo is not moved, but its clouds may meet Vexlo after 8.
ROUND_SECONDS = 5.0
FPS = 60


def cpu_seconds(pid):
    """User plus system time of the whole process so far, all its threads, in clock ticks
    (10 ms): the fallback where the kernel keeps no per-thread run times."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def thread_run_times(pid):
    """Each thread's time on a CPU so far, in seconds, from /proc/PID/task/TID/schedstat,
    which counts in nanoseconds; None where the kernel does not keep it."""
    times = {}
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/schedstat") as stat:
                times[tid] = int(stat.read().split()[0]) / 1e9
    except FileNotFoundError:
        return None
    return times


def cpu_used(pid, seconds_before, run_times_before):
    """CPU time the process used since the readings before: summed over its threads at
    nanosecond grain where the kernel keeps it (a thread started in between counts whole),
    else from its clock ticks."""
    run_times = thread_run_times(pid)
    if run_times is None or run_times_before is None:
        return cpu_seconds(pid) - seconds_before
    return sum(time - run_times_before.get(tid, 0.0) for tid, time in run_times.items())


def measure(pid, x_pid, seconds):
    """Share of one core used by the process and by the X server over `seconds`."""
    before = [(cpu_seconds(p), thread_run_times(p)) for p in (pid, x_pid)]
    start = time.monotonic()
    time.sleep(seconds)
    used = [cpu_used(p, *readings) for p, readings in zip((pid, x_pid), before)]
    wall = time.monotonic() - start
    return used[0] / wall, used[1] / wall


def paused(image):
    return harness.dark_fraction(image, play_test.PAUSE_TEXT) > 0.05


def run_game(x, work):
    """Drives the game through its states; returns [(state, game share, X share, note)]."""
    rows = []
    game = harness.Game(x, work)
    try:
        game.wait_window()
        game.wait_screen(play_test.menu_showing, "the main menu")
        time.sleep(1)
        rows.append(("idle main menu", *measure(game.process.pid, x.process.pid,
                                                 IDLE_SECONDS), ""))
        game.key("2")
        game.wait_screen(play_test.rules_showing, "the rules screen")
        time.sleep(1)
        rows.append(("idle rules screen", *measure(game.process.pid, x.process.pid,
                                                    IDLE_SECONDS), ""))
        game.key("Escape")
        game.wait_screen(play_test.menu_showing, "the main menu")
        game.key("1")
        game.wait_screen(play_test.playing, "round 1")
        time.sleep(0.5)
        share = measure(game.process.pid, x.process.pid, ROUND_SECONDS)
        note = "" if play_test.playing(game.shot()) else "THE ROUND ENDED WHILE MEASURED"
        rows.append(("play, round 1 (game)", *share, note))
        game.key("Escape")
        game.wait_screen(paused, "the pause")
        time.sleep(0.5)
        share = measure(game.process.pid, x.process.pid, BUSY_SECONDS)
        rows.append(("pause (game)", *share, "" if paused(game.shot()) else "NOT PAUSED"))
        game.key("space")
        game.wait_screen(play_test.message_showing, "the round's end", deadline=60)
        time.sleep(1)
        rows.append(("message screen (game)", *measure(game.process.pid, x.process.pid,
                                                       BUSY_SECONDS), ""))
    finally:
        game.stop()
    return rows


# Play at each size of the picture, each in an Xvfb of its own under icewm: (row, screen,
# whether F11 makes the window fullscreen). The game opens a 2560x1920 window on a 3840x2160
# screen, and 1280x960 on a 1600x1200 one; fullscreen, the picture is scaled to the largest
# 4:3 rectangle of the screen.
SIZES = (
    ("1280x960 window on 1600x1200", "1600x1200", False),
    ("window on 3840x2160", "3840x2160", False),
    ("fullscreen 2560x1920: 2560x1920 picture", "2560x1920", True),
    ("fullscreen 3840x2160: 2880x2160 picture", "3840x2160", True),
    ("fullscreen 1920x1080: 1440x1080 picture", "1920x1080", True),
)


def run_sizes(work, exes):
    """Round 1 of play at each size of SIZES, for each build of the game in `exes`, taking
    turns size by size; returns [(row, game share, X share, note)]."""
    rows = []
    for name, screen, fullscreen in SIZES:
        for label, exe in exes:
            x = harness.XServer(screen)
            wm = harness.IceWM(x)
            game = harness.ManagedGame(x, work, exe=exe)
            try:
                game.wait_window()
                picture = lambda condition: lambda i: condition(harness.game_picture(i))
                game.wait_screen(picture(play_test.menu_showing), "the main menu")
                if fullscreen:
                    game.key("F11")
                    harness.wait_for(lambda: game.size() == x.screen, what="fullscreen")
                game.key("1")
                game.wait_screen(picture(play_test.playing), "round 1")
                time.sleep(0.5)
                share = measure(game.process.pid, x.process.pid, ROUND_SECONDS)
                size = "x".join(str(n) for n in game.size())
                note = f"window {size}"
                if not play_test.playing(harness.game_picture(game.shot())):
                    note += ", THE ROUND ENDED WHILE MEASURED"
                rows.append((f"{name} ({label})", *share, note))
            finally:
                game.stop()
                wm.close()
                x.close()
    return rows


def run_states(x, *args):
    """Runs bench_states in the X server; returns its output lines."""
    return subprocess.run([STATES, *args], env=dict(x.env, SDL_AUDIODRIVER="dummy"),
                          capture_output=True, text=True, check=True).stdout.splitlines()


def run_idle(x, screen, pad):
    """An idle screen in-process (`bench_states idle`), with or without a virtual pad;
    returns (game share, X share, a note with the main thread's share: the rest of the
    game's is the mixer's thread)."""
    process = subprocess.Popen([STATES, "idle", screen, *(["pad"] if pad else [])],
                               env=dict(x.env, SDL_AUDIODRIVER="dummy"),
                               stdout=subprocess.PIPE, text=True)
    try:
        assert process.stdout.readline().strip() == "ready"
        time.sleep(1)
        main_before = thread_run_times(process.pid)
        start = time.monotonic()
        game, xserver = measure(process.pid, x.process.pid, IDLE_SECONDS)
        main_after = thread_run_times(process.pid)
        wall = time.monotonic() - start
        tid = str(process.pid)
        note = ""
        if main_before is not None and main_after is not None:
            main = (main_after[tid] - main_before[tid]) / wall
            note = f"main thread {main * 100:.2f}%"
        return game, xserver, note
    finally:
        # SDL takes SIGTERM for a close request, which ends the screen by the quit path.
        process.terminate()
        process.wait()


def run_paced(x, *args, rate=FPS):
    """Paced play or pause in-process (`bench_states play ROUND` or `bench_states pause`);
    returns (game share, X share, pacer lines)."""
    frames = int((BUSY_SECONDS + 3) * rate)
    process = subprocess.Popen([STATES, *args, str(frames)],
                               env=dict(x.env, SDL_AUDIODRIVER="dummy"),
                               stdout=subprocess.PIPE, text=True)
    assert process.stdout.readline().strip() == "ready"
    time.sleep(1)
    share = measure(process.pid, x.process.pid, BUSY_SECONDS)
    rest = process.stdout.read().splitlines()
    process.wait()
    return (*share, rest)


def paced_work(lines):
    """Frame work plus presenting, in ms, from the paced loop's own split of its frames."""
    for line in lines:
        if "frame work" in line:
            parts = line.replace(",", "").split()
            return (float(parts[parts.index("work") + 1])
                    + float(parts[parts.index("present") + 1])) / 1000
    return None


def builds():
    """The builds of the game to run at each size: this one, after PLUMADRIFT_EXE_BEFORE's
    when that is set."""
    exes = [("game", os.environ["PLUMADRIFT_EXE"])]
    if os.environ.get("PLUMADRIFT_EXE_BEFORE"):
        exes.insert(0, ("before", os.environ["PLUMADRIFT_EXE_BEFORE"]))
    return exes


def print_sizes(size_rows):
    print()
    print("play, round 1, at each size of the picture, under icewm, each in an Xvfb of its own")
    print(f"{'state':<52} {'game':>7} {'X server':>9}   {'to the 1280x960 window: game, X, both'}")
    plain = {}
    for name, game, xserver, note in size_rows:
        label = name.rsplit("(", 1)[1]
        plain.setdefault(label, (game, xserver))
        base_game, base_x = plain[label]
        print(f"{name:<52} {game * 100:6.1f}% {xserver * 100:8.1f}%   "
              f"{game / base_game:5.2f} x {xserver / base_x:5.2f} x "
              f"{(game + xserver) / (base_game + base_x):5.2f} x   {note}")
    print("targets: the 2x window within 2 x the 1280x960 window's share, 3840x2160 fullscreen "
          "within 6 x")


# The sizes of the changed-area comparison: (row, screen, whether the window is made
# fullscreen).
CHANGE_SIZES = (
    ("1280x960 window", "1600x1200", False),
    ("2560x1920 window on 3840x2160", "3840x2160", False),
    ("fullscreen 3840x2160: 2880x2160", "3840x2160", True),
)
CHANGE_ROUNDS = (1, 5, 10)
CHANGE_SECONDS = 5.0


def frame_split(lines):
    """The main thread's mean CPU time per frame of the frame work and of presenting, in us,
    from the paced loop's own line."""
    for line in lines:
        if "frame work" in line:
            parts = line.replace(",", "").split()
            return float(parts[parts.index("work") + 1]), float(parts[parts.index("present") + 1])
    return float("nan"), float("nan")


def run_changes_one(x, round_number, whole, fullscreen):
    """Paced play of a round in-process, presenting whole frames or only the changed areas;
    returns (game share, X share, frame work us, present us)."""
    frames = int((CHANGE_SECONDS + 4) * FPS)
    args = [STATES, "play", str(round_number), str(frames)]
    args += (["whole"] if whole else []) + (["fullscreen"] if fullscreen else [])
    return run_paced(x, args)


def run_paced(x, args):
    """Runs bench_states with `args` under the X server `x` and measures it once it is ready;
    returns (game share, X share, frame work us, present us)."""
    process = subprocess.Popen(args, env=dict(x.env, SDL_AUDIODRIVER="dummy"),
                               stdout=subprocess.PIPE, text=True)
    try:
        assert process.stdout.readline().strip() == "ready"
        time.sleep(1)
        share = measure(process.pid, x.process.pid, CHANGE_SECONDS)
        return (*share, *frame_split(process.stdout.read().splitlines()))
    finally:
        process.wait()


def main_changes():
    """Whole frames against changed areas: `bench_states.py BUILD_DIR changes`."""
    print(f"Plumadrift, changed areas against whole frames, {time.strftime('%Y-%m-%d %H:%M')}, "
          f"load average before: {os.getloadavg()[0]:.2f}")
    results = {}
    for name, screen, fullscreen in CHANGE_SIZES:
        x = harness.XServer(screen)
        wm = harness.IceWM(x)
        try:
            for round_number in CHANGE_ROUNDS:
                for whole in (True, False):
                    results[(name, round_number, whole)] = run_changes_one(
                        x, round_number, whole, fullscreen)
        finally:
            wm.close()
            x.close()
    base = results[(CHANGE_SIZES[0][0], 1, False)]
    base_whole = results[(CHANGE_SIZES[0][0], 1, True)]
    print()
    print("share of one core while a round plays at 60 frames a second, in-process, "
          "before (every frame whole) and after (changed areas)")
    print("with the main thread's CPU time per frame (mean, us) in drawing the frame and in "
          "presenting it, before and after")
    print(f"{'size':<34} {'round':>5}   {'game before':>11} {'after':>7}   "
          f"{'X before':>8} {'after':>7}   {'to plain round 1':>16}   "
          f"{'draw before':>11} {'after':>6} {'present before':>14} {'after':>6}")
    for name, _, _ in CHANGE_SIZES:
        for round_number in CHANGE_ROUNDS:
            game_b, x_b, draw_b, present_b = results[(name, round_number, True)]
            game_a, x_a, draw_a, present_a = results[(name, round_number, False)]
            print(f"{name:<34} {round_number:>5}   {game_b * 100:10.2f}% {game_a * 100:6.2f}%   "
                  f"{x_b * 100:7.2f}% {x_a * 100:6.2f}%   {game_a / base[0]:15.2f}x   "
                  f"{draw_b:11.0f} {draw_a:6.0f} {present_b:14.0f} {present_a:6.0f}")
    print(f"before, against the plain window's whole-frame round 1: "
          + ", ".join(f"{name} {results[(name, 1, True)][0] / base_whole[0]:.2f}x"
                      for name, _, _ in CHANGE_SIZES[1:]))
    print("goals: the 2x window at most 1.5x the plain window's game share, fullscreen at most "
          "3x; the plain window's X share at least halved, its game share at most 1.1x "
          "before; round 10 within 2x of round 1 at each size")


PAUSE_SIZES = (
    ("1280x960 window", "1600x1200", False),
    ("fullscreen 3840x2160: 2880x2160", "3840x2160", True),
)
PAUSE_TURNS = 2


def run_state_one(x, states, state, fullscreen):
    """Paced play of round 1, or a paused round, in-process with the given bench_states;
    returns (game share, X share, frame work us, present us)."""
    rate = FPS // 2 if state == "pause" else FPS
    frames = int((CHANGE_SECONDS + 4) * rate)
    args = [states, state] + (["1"] if state == "play" else []) + [str(frames)]
    args += ["fullscreen"] if fullscreen else []
    return run_paced(x, args)


def builds_in_turns(what, before_needed):
    """Prints the run's heading; returns the builds whose bench_states take turns: this one
    ("after"), and before it the one PLUMADRIFT_STATES_BEFORE names, if any."""
    print(f"Plumadrift, {what}, {time.strftime('%Y-%m-%d %H:%M')}, "
          f"load average before: {os.getloadavg()[0]:.2f}")
    builds_run = [("after", STATES)]
    if before_needed or os.environ.get("PLUMADRIFT_STATES_BEFORE"):
        builds_run.insert(0, ("before", os.environ["PLUMADRIFT_STATES_BEFORE"]))
    for label, states in builds_run:
        print(f"{label}: {states}")
    return builds_run


def on_each_desktop(measure):
    """Calls measure(name, x, fullscreen) for each of PAUSE_SIZES in an Xvfb of its own size
    under icewm."""
    for name, screen, fullscreen in PAUSE_SIZES:
        x = harness.XServer(screen)
        wm = harness.IceWM(x)
        try:
            measure(name, x, fullscreen)
        finally:
            wm.close()
            x.close()


def paced_columns(turns):
    """The game's and the X server's shares and the frame's drawing and presenting times of
    each turn, as four columns."""
    return (", ".join(f"{t[0] * 100:5.2f}%" for t in turns),
            ", ".join(f"{t[1] * 100:5.2f}%" for t in turns),
            ", ".join(f"{t[2]:5.0f}" for t in turns),
            ", ".join(f"{t[3]:5.0f}" for t in turns))


def main_pause():
    """A paused round beside play, before and after: `bench_states.py BUILD_DIR pause`."""
    builds_run = builds_in_turns("paused round beside play", before_needed=False)
    results = {}

    def measure(name, x, fullscreen):
        for _ in range(PAUSE_TURNS):
            for label, states in builds_run:
                for state in ("play", "pause"):
                    results.setdefault((name, label, state), []).append(
                        run_state_one(x, states, state, fullscreen))

    on_each_desktop(measure)
    print()
    print("share of one core, in-process, each turn; play: round 1 at its full quotas, 60 "
          "frames a second; pause: round 1's paused frames, 30 a second")
    print("with the main thread's mean CPU time per frame in drawing and presenting, us")
    print(f"{'size':<34} {'build':<7} {'state':<6} {'game':>16} {'X server':>16} "
          f"{'draw':>12} {'present':>12}")
    for name, _, _ in PAUSE_SIZES:
        for label, _ in builds_run:
            for state in ("play", "pause"):
                game, xs, draw, present = paced_columns(results[(name, label, state)])
                print(f"{name:<34} {label:<7} {state:<6} {game:>16} {xs:>16} {draw:>12} "
                      f"{present:>12}")
    print("goal: a paused round at most 1% of a core, the X server at 0%")


ROUND_TURNS = 3


def main_rounds():
    """Rounds 1, 5 and 10 in the plain window and fullscreen on 3840x2160, this build against
    another's bench_states taking turns: `bench_states.py BUILD_DIR rounds`, with
    PLUMADRIFT_STATES_BEFORE naming the other build's bench_states."""
    builds_run = builds_in_turns("rounds before and after", before_needed=True)
    results = {}

    def measure(name, x, fullscreen):
        for _ in range(ROUND_TURNS):
            for round_number in CHANGE_ROUNDS:
                for label, states in builds_run:
                    args = [states, "play", str(round_number),
                            str(int((CHANGE_SECONDS + 4) * FPS))]
                    args += ["fullscreen"] if fullscreen else []
                    results.setdefault((name, round_number, label), []).append(
                        run_paced(x, args))

    on_each_desktop(measure)
    print()
    print("share of one core while a round plays at 60 frames a second, in-process, each turn, "
          "with the main thread's mean CPU time per frame in drawing and presenting, us")
    print(f"{'size':<34} {'round':>5} {'build':<7} {'game':>16} {'X server':>16} "
          f"{'draw':>12} {'present':>12}")
    for name, _, _ in PAUSE_SIZES:
        for round_number in CHANGE_ROUNDS:
            for label, _ in builds_run:
                game, xs, draw, present = paced_columns(results[(name, round_number, label)])
                print(f"{name:<34} {round_number:>5} {label:<7} {game:>16} {xs:>16} {draw:>12} "
                      f"{present:>12}")
    print()
    print("round 10 against round 1, game share, mean of the turns:")
    for name, _, _ in PAUSE_SIZES:
        for label, _ in builds_run:
            share = {r: sum(t[0] for t in results[(name, r, label)]) / ROUND_TURNS
                     for r in CHANGE_ROUNDS}
            print(f"  {name:<34} {label:<7} {share[10] / share[1]:5.2f} x "
                  f"(round 5: {share[5] / share[1]:5.2f} x)")
    print("goal: round 10 within 2 x of round 1 at each size")


def main_sizes():
    """Only the sizes: `bench_states.py BUILD_DIR sizes`."""
    print(f"Plumadrift, play at each size, {time.strftime('%Y-%m-%d %H:%M')}, "
          f"load average before: {os.getloadavg()[0]:.2f}")
    for label, exe in builds():
        print(f"{label}: {exe}")
    work = tempfile.mkdtemp(prefix="plumadrift-bench-")
    try:
        harness.copy_assets(work)
        print_sizes(run_sizes(work, builds()))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    print(f"Plumadrift, cost of each state, {time.strftime('%Y-%m-%d %H:%M')}, "
          f"load average before: {os.getloadavg()[0]:.2f}")
    print(f"game: {os.environ['PLUMADRIFT_EXE']}")
    for line in subprocess.run([STATES, "overshoot", "300"], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        print(line)
    x = harness.XServer()
    work = tempfile.mkdtemp(prefix="plumadrift-bench-")
    try:
        harness.copy_assets(work)
        frames = {}
        for line in run_states(x, "frames", "300"):
            name, _, value = line.partition(" ")
            if value.endswith(" us"):
                frames[name] = float(value[:-3]) / 1000
            else:
                print(line)
        for name, ms in frames.items():
            print(f"  {name:<16} {ms * 1000:8.1f} us")
        for line in run_states(x, "gaps", "300"):
            print(line)
        rows = run_game(x, work)
        idle_rows = [(f"idle {name}{', pad' if pad else ''} (in-process)",
                      *run_idle(x, screen, pad))
                     for name, screen in (("main menu", "menu"), ("rules screen", "rules"),
                                          ("win screen", "message"))
                     for pad in (False, True)]
        round_1 = run_paced(x, "play", "1")
        round_10 = run_paced(x, "play", "10")
        pause = run_paced(x, "pause", rate=FPS // 2)
    finally:
        x.close()
    try:
        size_rows = run_sizes(work, builds())
    finally:
        shutil.rmtree(work, ignore_errors=True)

    present = frames["present"]
    paced_1, paced_10 = paced_work(round_1[2]), paced_work(round_10[2])
    paced_pause = paced_work(pause[2])
    work_per_frame = {
        "play, round 1 (game)": (frames["frame_round_1"] + present, paced_1, FPS),
        "play, round 1 (in-process)": (frames["frame_round_1"] + present, paced_1, FPS),
        "play, round 10 full quotas (in-process)":
            (frames["frame_round_10"] + present, paced_10, FPS),
        "pause (game)": (frames["frame_paused"] + present, paced_pause, FPS // 2),
        "pause (in-process)": (frames["frame_paused"] + present, paced_pause, FPS // 2),
    }
    rows.insert(3, ("play, round 1 (in-process)", round_1[0], round_1[1], ""))
    rows.insert(4, ("play, round 10 full quotas (in-process)", round_10[0], round_10[1], ""))
    rows.insert(6, ("pause (in-process)", pause[0], pause[1], ""))
    rows.extend(idle_rows)
    print()
    print("share of one core: CPU time over wall time, from /proc (threads' schedstat). per "
          "frame: the process's CPU time per frame,")
    print("against the frame work plus presenting, in-process: back to back (the frames mode) "
          "and within the paced loop")
    print(f"{'state':<40} {'game':>7} {'X server':>9}   {'per frame':>9} {'back to back':>17}"
          f" {'paced loop':>17}")
    for name, game, xserver, note in rows:
        line = f"{name:<40} {game * 100:6.1f}% {xserver * 100:8.1f}%"
        if name in work_per_frame:
            bare, paced, rate = work_per_frame[name]
            per_frame = game / rate * 1000
            line += f"   {per_frame:6.3f} ms {bare:6.3f} ms {per_frame / bare:5.2f} x"
            if paced is not None:
                line += f" {paced:6.3f} ms {per_frame / paced:5.2f} x"
        print(line + (f"   {note}" if note else ""))
    print_sizes(size_rows)
    print("targets: idle menu and rules under 1% each for the game and the X server, with a pad "
          "as without; play and pause at most 1.5 x the frame work")
    print("plus presenting of frames at their own rate (paced loop); back to back, the same "
          "work finds the sky still in cache")
    for label, result in (("round 1", round_1), ("round 10 full quotas", round_10),
                          ("pause", pause)):
        print(f"{label}, in-process:")
        for line in result[2]:
            print(line)
    print("pacer target: median within 0.05 ms of 16.667 ms, 99th at most 0.5 ms over")


if __name__ == "__main__":
    if sys.argv[2:] == ["sizes"]:
        main_sizes()
    elif sys.argv[2:] == ["changes"]:
        main_changes()
    elif sys.argv[2:] == ["pause"]:
        main_pause()
    elif sys.argv[2:] == ["rounds"]:
        main_rounds()
    else:
        main()
