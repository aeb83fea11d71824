#!/usr/bin/env python3
"""Runs the benchmarks and prints the table of current figures of bench/README.md in
Markdown, stamped with the date, the commit and the machine. It measures; it never passes or
fails.

    /usr/bin/python3 bench/figures.py [BUILD_DIR] [--web ZIP] [--logs DIR]
    /usr/bin/python3 bench/figures.py --from-logs DIR

BUILD_DIR (default build/) is a build with the benchmarks and the program tests' xprobe
(`cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build -j2`). Each
benchmark's whole output is kept in DIR (default BUILD_DIR/bench-figures/), one file each,
so that every figure can be read in its context; `--from-logs DIR` makes the table again
from such files without running anything. The browser's figures are taken when a web zip
is given or lies in dist/ (scripts/package-web.sh); the zips' sizes when they lie in dist/.
A figure that a benchmark did not print shows as "not measured", naming its file.

It runs bench_startup, bench_frames (the presents and frames below only), bench_states.py
(the whole run, then its `pause` mode), bench_minimized.py and bench_web.py, one after the
other: about a quarter of an hour, judged from the seconds each one measures for (the
command itself has not been timed yet). Run it when the machine is quiet.
"""

import glob
import os
import platform
import re
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PYTHON = "/usr/bin/python3"
FRAMES_FILTER = ("sky_copy|frame_round_(1|10)$|scaled_present_(2560x1920|3840x2160)"
                 "|changed_present_(1280x960|2560x1920|3840x2160)_round_10$")


def runs(build, web_zip):
    """(log name, command) of each benchmark, in the order they run."""
    bench = os.path.join(build, "bench")
    commands = [
        ("startup", [os.path.join(bench, "bench_startup"), "15"]),
        ("frames", [os.path.join(bench, "bench_frames"), f"--benchmark_filter={FRAMES_FILTER}",
                    "--benchmark_repetitions=5"]),
        ("states", [PYTHON, "bench/bench_states.py", build]),
        ("pause", [PYTHON, "bench/bench_states.py", build, "pause"]),
        ("minimized", [PYTHON, "bench/bench_minimized.py", build]),
    ]
    if web_zip:
        commands.append(("web", [PYTHON, "bench/bench_web.py", web_zip, build]))
    return commands


def number(pattern, text, group=1):
    match = re.search(pattern, text, re.MULTILINE)
    return match.group(group) if match else None


def rows(logs):
    """The table's rows: (figure, goal, value), each value read from a benchmark's output."""
    def log(name):
        path = os.path.join(logs, name + ".txt")
        return open(path, encoding="utf-8").read() if os.path.exists(path) else ""

    def value(name, text, *found):
        if not os.path.exists(os.path.join(logs, name + ".txt")):
            return f"not run (no {name}.txt)"
        if any(f is None for f in found) or not found:
            return f"not measured (see {name}.txt)"
        return text.format(*found)

    startup, frames, states = log("startup"), log("frames"), log("states")
    pause, minimized, web = log("pause"), log("minimized"), log("web")

    def frames_cpu(name):
        return number(rf"^{name}_median\s+[\d.]+ us\s+([\d.]+) us", frames)

    def summary_ratio(what):
        return number(rf"^{re.escape(what)}\s+[\d.]+\s+([\d.]+)\s+[\d.]+ x\s+([\d.]+) x", frames, 2)

    def share(label, text=states):
        found = re.search(rf"^{re.escape(label)}\s+([\d.]+)%\s+([\d.]+)%", text, re.MULTILINE)
        return (found.group(1), found.group(2)) if found else (None, None)

    def paused(size, state):
        found = re.search(rf"^{re.escape(size)}\s+after\s+{state}\s+(.*?%(?:, [\d. ]+%)*)\s+"
                          rf"(.*?%(?:, [\d. ]+%)*)\s", pause, re.MULTILINE)
        return (found.group(1).replace(" ", "").replace(",", ", "),
                found.group(2).replace(" ", "").replace(",", ", ")) \
            if found else (None, None)

    def pacer():
        block = states.split("round 1, in-process:", 1)
        if len(block) < 2:
            return None, None
        found = re.search(r"median\s+([\d.]+)\s+1st\s+[\d.]+\s+90th\s+[\d.]+\s+99th\s+([\d.]+)",
                          block[1])
        if not found:
            return None, None
        return found.group(1), f"{float(found.group(2)) - 16.667:.2f}"

    def size_ratio(label):
        return number(rf"^{re.escape(label)}\s+([\d.]+)%\s+[\d.]+%\s+([\d.]+) x", states, 2)

    def size_share(label):
        return number(rf"^{re.escape(label)}\s+([\d.]+)%", states)

    def zip_size(pattern):
        found = sorted(glob.glob(os.path.join(SOURCE, "dist", pattern)), key=os.path.getmtime)
        return f"{os.path.getsize(found[-1]):,} B" if found else None

    menu, menu_x = share("idle main menu")
    pad_menu, _ = share("idle main menu, pad (in-process)")
    play, _ = share("play, round 1 (game)")
    play_ratio = number(r"^play, round 1 \(game\).*?([\d.]+) x\s*$", states)
    pacer_median, pacer_99 = pacer()
    window_play, window_play_x = paused("1280x960 window", "play")
    window_pause, window_pause_x = paused("1280x960 window", "pause")
    full_play, _ = paused("fullscreen 3840x2160: 2880x2160", "play")
    full_pause, _ = paused("fullscreen 3840x2160: 2880x2160", "pause")
    min_window, _ = share("window 1280x960, screen 1600x1200, paused, minimized", minimized)
    min_full, _ = share("fullscreen, screen 3840x2160, paused, minimized", minimized)
    web_play = number(r"^limited to 60 Hz\s+([\d.]+)", web)
    web_first = number(r"new browser: median (\d+)", web)
    web_reload = number(r"reload:\s+median (\d+)", web)
    web_zip = number(r"^## The zip: (\d+) bytes", web)
    web_menu = number(r"menu - blank page: ([+-][\d.]+)", web)
    web_round = number(r"tab / desktop \(medians\): ([\d.]+)", web)
    # The round against each of bench_web's pages beside it, in its order (the square first).
    web_floors = (re.findall(r"^  tab / .* \(median of the turns\): ([\d.]+)", web, re.M)
                  + [None] * 3)[:3]
    return [
        ("start-up: `start_up()` against the bare work (bench_startup)", "within 1.2 x",
         value("startup", "{} ms against {} ms: {} x",
               number(r"^start_up\(\)\s+([\d.]+) ms", startup),
               number(r"^bare decode \+ convert\s+([\d.]+) ms", startup),
               number(r"^ratio start-up / bare\s+([\d.]+) x", startup))),
        ("a frame of round 1 and of round 10 against the bare sky copy, CPU (bench_frames)",
         "at most 1.3 x",
         value("frames", "{} and {} us against {} us: {} x and {} x",
               frames_cpu("frame_round_1"), frames_cpu("frame_round_10"), frames_cpu("sky_copy"),
               summary_ratio("frame, round 1: sky, HUD with record, balloon, Vexlo"),
               summary_ratio("frame, round 10: and 20 clouds, 5 birds"))),
        ("the whole picture scaled and presented, 2560x1920 and 2880x2160, CPU (bench_frames)",
         "reported",
         value("frames", "{} and {} us", frames_cpu("scaled_present_2560x1920"),
               frames_cpu("scaled_present_3840x2160"))),
        ("a frame of round 10 drawn and its changed areas presented: 1280x960, 2560x1920, "
         "2880x2160 in 3840x2160, CPU (bench_frames)", "reported",
         value("frames", "{}, {} and {} us", frames_cpu("changed_present_1280x960_round_10"),
               frames_cpu("changed_present_2560x1920_round_10"),
               frames_cpu("changed_present_3840x2160_round_10"))),
        ("idle main menu: the game, the X server; with a pad (bench_states.py)",
         "under 1% each, with a pad as without",
         value("states", "{}%, {}%; {}%", menu, menu_x, pad_menu)),
        ("round 1 as a player starts it: the game's share; per frame against the paced loop's "
         "work (bench_states.py)", "at most 1.5 x",
         value("states", "{}%; {} x", play, play_ratio)),
        ("the pacer at 60 frames a second: median interval, 99th percentile over 16.667 ms "
         "(bench_states.py)", "within 0.05 ms; at most 0.5 ms over",
         value("states", "{} ms; {} ms over", pacer_median, pacer_99)),
        ("the game at twice its size (2560x1920 window) and fullscreen on 3840x2160, against "
         "the 1280x960 window (bench_states.py)", "at most 2 x and 6 x",
         value("states", "{}% and {}%: {} x and {} x", size_share("window on 3840x2160 (game)"),
               size_share("fullscreen 3840x2160: 2880x2160 picture (game)"),
               size_ratio("window on 3840x2160 (game)"),
               size_ratio("fullscreen 3840x2160: 2880x2160 picture (game)"))),
        ("1280x960 window, in-process: play, pause; the X server paused (bench_states.py pause)",
         "a paused round at most 1%",
         value("pause", "{}; {}; {}", window_play, window_pause, window_pause_x)),
        ("fullscreen on 3840x2160, in-process: play, pause (bench_states.py pause)",
         "a paused round at most 1%", value("pause", "{}; {}", full_play, full_pause)),
        ("a paused round minimized: window, fullscreen on 3840x2160 (bench_minimized.py)",
         "at most 1%", value("minimized", "{}% and {}%", min_window, min_full)),
        ("the browser: frames on the canvas per second in play, 60 Hz (bench_web.py)",
         "58 to 62", value("web", "{}", web_play)),
        ("the browser: first frame, new browser and reload (bench_web.py)", "2 s",
         value("web", "{} ms and {} ms", web_first, web_reload)),
        ("the browser: the idle menu over a blank page, % of a core (bench_web.py)",
         "within 1", value("web", "{}", web_menu)),
        ("the browser: round 1 in the tab against the desktop game and its X server "
         "(bench_web.py)", "at most 3 x", value("web", "{} x", web_round)),
        ("the browser: round 1 in the tab against a page moving a square on a canvas of the "
         "game's size; against that page with a soundtrack and a pad listener; and with a "
         "second rectangle far below, each measured at once with the round (bench_web.py)",
         "at most 1.3 x the first",
         value("web", "{} x; {} x; {} x", *web_floors)),
        ("the web zip", "4 MB", value("web", "{:,} B", int(web_zip) if web_zip else None)
         if web_zip else (zip_size("plumadrift-*-web.zip") or "not measured (no zip in dist/)")),
        ("the Windows zip", "reported",
         zip_size("plumadrift-*-windows-x64.zip") or "not measured (no zip in dist/)"),
    ]


def stamp():
    commit = subprocess.run(["git", "describe", "--always", "--dirty"], cwd=SOURCE,
                            capture_output=True, text=True).stdout.strip() or "unknown"
    model = "unknown CPU"
    if os.path.exists("/proc/cpuinfo"):
        model = number(r"^model name\s*:\s*(.*)$", open("/proc/cpuinfo").read()) or model
    system = "unknown system"
    if os.path.exists("/etc/os-release"):
        system = number(r'^PRETTY_NAME="?([^"\n]*)', open("/etc/os-release").read()) or system
    return (f"Measured {time.strftime('%Y-%m-%d %H:%M %Z')} at commit {commit} on {model}, "
            f"{os.cpu_count()} cores, {system}, Linux {platform.release()}; load average "
            f"{os.getloadavg()[0]:.2f} at the end.")


def main():
    args = sys.argv[1:]
    options = {}
    for flag in ("--web", "--logs", "--from-logs"):
        if flag in args:
            where = args.index(flag)
            options[flag] = os.path.abspath(args[where + 1])
            del args[where:where + 2]
    if "--from-logs" in options:
        logs = options["--from-logs"]
        print(f"From the outputs kept in {logs}.")
    else:
        build = os.path.abspath(args[0] if args else os.path.join(SOURCE, "build"))
        logs = options.get("--logs", os.path.join(build, "bench-figures"))
        os.makedirs(logs, exist_ok=True)
        web_zip = options.get("--web")
        if web_zip is None:
            found = sorted(glob.glob(os.path.join(SOURCE, "dist", "plumadrift-*-web.zip")),
                           key=os.path.getmtime)
            web_zip = found[-1] if found else None
        load = os.getloadavg()[0]
        for name, command in runs(build, web_zip):
            print(f"running {name}: {' '.join(command)}", file=sys.stderr)
            with open(os.path.join(logs, name + ".txt"), "w", encoding="utf-8") as out:
                subprocess.run(command, cwd=SOURCE, stdout=out, stderr=subprocess.STDOUT)
        print(f"Load average {load:.2f} at the start.")
        print(stamp())
    print()
    print("| figure | goal | measured |")
    print("|---|---|---|")
    for figure, goal, measured in rows(logs):
        print(f"| {figure} | {goal} | {measured} |")


if __name__ == "__main__":
    main()
