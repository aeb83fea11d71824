"""The Windows game as a player gets it: the zip that scripts/package-windows.sh makes,
unpacked and run under wine in a private X server. It starts from a folder whose path has a
space, whatever folder it is started from, and shows the same menu as the Linux build; a
round starts, pauses and ends on a close request, at the pace it should; a start-up failure
ends it on its own with its line on stderr and no window or dialog left behind. The zip holds
what the game needs and nothing else, with the notice of everything linked into it, and
packing the same commit again, from another build folder and libraries built in another
cache, gives the same bytes.

scripts/test-windows.sh runs the module with the wine prefix it made (WINEPREFIX, its wine
server kept running between the runs) and PLUMADRIFT_WINDOWS_ZIP (the zip),
PLUMADRIFT_EXE and PLUMADRIFT_XPROBE (the Linux build's game and helper),
PLUMADRIFT_SOURCE_DIR (the checkout), PLUMADRIFT_WINE (wine's 64-bit loader),
PLUMADRIFT_OBJDUMP (the cross objdump), PLUMADRIFT_WINDOWS_REBUILD (a second build folder
for the reproducibility check), and PLUMADRIFT_WINDOWS_PROGRAM and PLUMADRIFT_WINDOWS_DLLS
(the zip's program and its DLLs' folder before they were stripped, which the notices check
reads), PLUMADRIFT_WINDOWS_OTHER_CACHE (a second PLUMADRIFT_CI_CACHE whose libraries were
built in another folder, for the reproducibility check).
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest
import zipfile

import sys

import harness
import play_test
import screens_test
from displays_test import SAME_COLOURS
from harness import dark_fraction, mean_luminance

ZIP = os.environ.get("PLUMADRIFT_WINDOWS_ZIP", "")
WINE = os.environ.get("PLUMADRIFT_WINE", "/usr/lib/wine/wine64")
OBJDUMP = os.environ.get("PLUMADRIFT_OBJDUMP", "x86_64-w64-mingw32-objdump")
REBUILD = os.environ.get("PLUMADRIFT_WINDOWS_REBUILD", "")
PROGRAM = os.environ.get("PLUMADRIFT_WINDOWS_PROGRAM", "")
DLLS = os.environ.get("PLUMADRIFT_WINDOWS_DLLS", "")
OTHER_CACHE = os.environ.get("PLUMADRIFT_WINDOWS_OTHER_CACHE", "")
sys.path.insert(0, os.path.join(harness.SOURCE_DIR, "packaging"))
import notices  # noqa: E402
# Every run of wine ends by then, whatever it waits for; a test waits less than that.
WINE_TIMEOUT = 120

# Wine's trace of the pacer's waitable timer, set once for each frame it sleeps before:
# "2019.257:02fc:trace:sync:NtSetTimer (0xdc,...": Wine's clock in seconds, the thread, the
# timer.
TIMER_SET = re.compile(r"^(\d+\.\d+):([0-9a-f]+):trace:sync:NtSetTimer \((0x[0-9a-f]+),", re.M)
# How long each pace is measured, in seconds: a round goes on longer than that untouched.
PACE_SECONDS = 2.5

NO_AUDIO_LINE = re.compile(
    r'plumadrift: cannot play .*soundtrack\.mp3 \(no audio output\): .*; '
    r'to play without sound: set "SDL_AUDIODRIVER=dummy" && plumadrift')
# The game names an asset as it opens it: assets/ and the file's folder joined by Windows'
# separator or by the slash, which Windows takes as well.
MISSING_GAS_LINE = re.compile(r"plumadrift: cannot load assets[/\\]gas[/\\]gas3\.png: .+")


def unpack(into):
    """The zip unpacked in the folder `into`; returns the game's folder in it."""
    with zipfile.ZipFile(ZIP) as archive:
        archive.extractall(into)
    return os.path.join(into, os.path.splitext(os.path.basename(ZIP))[0])


class WineGame(harness.Game):
    """One run of plumadrift.exe under wine, stopped by `timeout` if it outlives
    WINE_TIMEOUT. Stopping it early sends the timeout a TERM, which it passes on to wine,
    and a KILL 10 s later."""

    def __init__(self, xserver, cwd, exe, env=None):
        super().__init__(xserver, cwd, exe="timeout",
                         args=("--kill-after=10", str(WINE_TIMEOUT), WINE, exe), env=env)

    def stderr_size(self):
        """How much the game and wine have written on standard error so far."""
        return os.fstat(self._stderr.fileno()).st_size

    def stderr_since(self, size):
        """What was written on standard error after the first `size` bytes. Read without
        moving the file's offset, which the game shares and writes at."""
        fd = self._stderr.fileno()
        return os.pread(fd, max(0, os.fstat(fd).st_size - size), size).decode(errors="replace")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                pass
        super().stop()


class WindowsGame(unittest.TestCase):
    """One X server, and the zip unpacked once under "Program Files Test", for the class."""

    @classmethod
    def setUpClass(cls):
        cls.x = harness.XServer()
        cls.temp = tempfile.mkdtemp(prefix="plumadrift-windows-")
        cls.folder = unpack(os.path.join(cls.temp, "Program Files Test"))
        cls.exe = os.path.join(cls.folder, "plumadrift.exe")
        # Started from elsewhere: the game finds its assets beside the .exe.
        cls.elsewhere = os.path.join(cls.temp, "elsewhere")
        os.mkdir(cls.elsewhere)
        cls.linux_menu = None

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
        shutil.rmtree(cls.temp)

    def start(self, exe=None, env=None):
        game = WineGame(self.x, self.elsewhere, exe or self.exe, env=env)
        self.addCleanup(game.stop)
        return game

    def reference_menu(self):
        """The menu as the Linux build shows it in the same kind of X server, from the
        same assets and face."""
        if WindowsGame.linux_menu is None:
            game = harness.Game(self.x, self.folder)
            try:
                game.wait_window()
                WindowsGame.linux_menu = game.wait_screen(screens_test.menu_showing,
                                                          "the Linux build's menu")
                game.request_close()
                self.assertEqual(game.wait_exit(), 0, game.stderr())
            finally:
                game.stop()
        return WindowsGame.linux_menu

    def wait_shows(self, game, condition, what):
        """Waits until the game's picture, at the game's size, shows what condition looks
        for; returns that picture."""
        return harness.game_picture(
            game.wait_screen(lambda i: condition(harness.game_picture(i)), what))

    def wait_game_menu(self, game):
        game.wait_window()
        return self.wait_shows(game, screens_test.menu_showing, "the main menu under wine")

    def test_the_menu_matches_the_linux_builds(self):
        reference = self.reference_menu()
        before = len(self.x.settle_maps())
        game = self.start()
        shot = self.wait_game_menu(game)
        harness.save_screenshot(shot, "windows-menu")
        captions = [name for _, _, name in self.x.settle_maps()[before:]]
        self.assertIn(harness.CAPTION, captions)
        # The screen has room for the game's own size.
        self.assertEqual(game.geometry()[2:], (harness.WIDTH, harness.HEIGHT))
        self.assertLess(harness.picture_difference(shot, reference), SAME_COLOURS)
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_a_round_its_pause_and_a_close_request(self):
        game = self.start()
        self.wait_game_menu(game)
        game.key("1")
        played = self.wait_shows(game, screens_test.round_showing, "the first round")
        harness.save_screenshot(played, "windows-round")
        # Escape lays the white veil over the sky with its line.
        sky = mean_luminance(harness.game_picture(game.shot()), play_test.SKY_PATCH)
        game.key("Escape")
        veiled = self.wait_shows(
            game, lambda i: mean_luminance(i, play_test.SKY_PATCH) > sky + 12
            and dark_fraction(i, play_test.PAUSE_TEXT) > 0.05, "the pause veil")
        harness.save_screenshot(veiled, "windows-pause")
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def pace(self, game):
        """Measures the game's pace for PACE_SECONDS from outside it, two ways at once: the
        frames that reach its window (X damage, through xprobe) and the pacer's sleeps, each
        the setting of its waitable timer that Wine traces. Returns (frames a second that
        reach the window, the median time between two in ms; pacer sleeps a second, the
        median time between two in ms)."""
        before = game.stderr_size()
        out = subprocess.run([harness.XPROBE, "frames", hex(game.window), str(PACE_SECONDS)],
                             env=self.x.env, capture_output=True, text=True, check=True).stdout
        fields = out.split()
        shown = dict(zip(fields[0::2], (float(v) for v in fields[1::2])))
        # Lines after the probe's end may come in too; the timer's own clock bounds them.
        sets = TIMER_SET.findall(game.stderr_since(before))
        timers = {}
        for stamp, thread, timer in sets:
            timers.setdefault((thread, timer), []).append(float(stamp))
        # The pacer's timer is the one set most often.
        stamps = max(timers.values(), key=len, default=[])
        stamps = [t for t in stamps if stamps and t <= stamps[0] + PACE_SECONDS]
        gaps = sorted(1000 * (b - a) for a, b in zip(stamps, stamps[1:]))
        slept_gap = gaps[len(gaps) // 2] if gaps else float("inf")
        return (shown["frames"] / shown["seconds"], shown["median_ms"] or float("inf"),
                len(stamps) / PACE_SECONDS, slept_gap)

    def test_a_round_at_60_frames_a_second_and_a_pause_at_30(self):
        # Wine's trace of its synchronisation calls, the pacer's timer among them.
        game = self.start(env={"WINEDEBUG": "+timestamp,+sync"})
        self.wait_game_menu(game)
        game.key("1")
        self.wait_shows(game, screens_test.round_showing, "the first round")
        play = self.pace(game)
        sky = mean_luminance(harness.game_picture(game.shot()), play_test.SKY_PATCH)
        game.key("Escape")
        self.wait_shows(game, lambda i: mean_luminance(i, play_test.SKY_PATCH) > sky + 12,
                        "the pause veil")
        pause = self.pace(game)
        print(f"\nunder wine: play {play[0]:.1f} frames/s shown (median {play[1]:.0f} ms), "
              f"{play[2]:.1f} sleeps/s (median {play[3]:.1f} ms); pause {pause[0]:.1f} "
              f"frames/s shown (median {pause[1]:.0f} ms), {pause[2]:.1f} sleeps/s (median "
              f"{pause[3]:.1f} ms)", flush=True)
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr()[-2000:])
        # A frame every 16.7 ms in play: every frame moves the clouds and Vexlo, so each
        # reaches the window; the pacer sleeps before each. Late frames on a busy machine
        # stretch the median a little, a pacer that sleeps far too long or not at all a lot.
        self.assertGreater(play[0], 0.5 * 60, play)
        self.assertTrue(13 <= play[1] <= 22, play)
        self.assertTrue(13 <= play[3] <= 22, play)
        # Every 33.3 ms paused: the pacer sleeps twice as long, and nothing reaches the
        # window faster (a paused frame that shows nothing new may not be sent at all).
        self.assertTrue(27 <= pause[3] <= 42, pause)
        self.assertGreater(pause[2], 0.5 * 30, pause)
        self.assertLess(pause[0], 1.2 * 30, pause)

    def test_a_folder_whose_path_passes_260_characters(self):
        # Wine, like a Windows with long paths turned on, enters such a folder: the game
        # finds its own folder and everything in it from there. (Where Windows refuses,
        # start-up names the folder and why: windows_folder_test.cpp.)
        deep = os.path.join(self.temp, "deep")
        while len(deep) < 300:
            deep = os.path.join(deep, "a folder with a long name")
        copy = os.path.join(deep, "game")
        shutil.copytree(self.folder, copy)
        self.addCleanup(shutil.rmtree, os.path.join(self.temp, "deep"))
        game = self.start(exe=os.path.join(copy, "plumadrift.exe"))
        self.wait_game_menu(game)
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def run_failing(self, env=None, exe=None):
        """Runs the game to its own end; returns (its status, its stderr). It must end well
        before the timeout would stop it, with no window of its own left mapped: a message
        box or a crash dialog would wait for a click for ever."""
        before = len(self.x.settle_maps())
        game = self.start(exe=exe, env=env)
        try:
            status = game.wait_exit(WINE_TIMEOUT - 30)
        finally:
            game.stop()
        self.assertEqual(self.x.settle_maps()[before:], [], "a window showed")
        return status, game.stderr()

    def test_no_audio_output(self):
        # Without a sound device, WASAPI finds no endpoint. Wine's ALSA driver may say so
        # first; the game's line is the last.
        status, stderr = self.run_failing(env={"SDL_AUDIODRIVER": None})
        self.assertNotEqual(status, 0, stderr)
        self.assertNotIn(status, (124, 137), "stopped by the timeout")
        lines = stderr.splitlines()
        self.assertTrue(lines and NO_AUDIO_LINE.fullmatch(lines[-1]), stderr)

    def test_a_missing_asset(self):
        copy = os.path.join(self.temp, "missing gas")
        shutil.copytree(self.folder, copy)
        self.addCleanup(shutil.rmtree, copy)
        os.remove(os.path.join(copy, "assets", "gas", "gas3.png"))
        status, stderr = self.run_failing(exe=os.path.join(copy, "plumadrift.exe"))
        self.assertEqual(status, 1, stderr)
        lines = stderr.splitlines()
        self.assertTrue(lines and MISSING_GAS_LINE.fullmatch(lines[-1]), stderr)


def imported_dlls(path):
    """The DLLs a Windows program or DLL imports, lower-cased."""
    out = subprocess.run([OBJDUMP, "-p", path], check=True, capture_output=True,
                         text=True).stdout
    return {name.lower() for name in re.findall(r"DLL Name:\s*(\S+)", out)}


def library_of(dll):
    """The library a DLL is built from, as its licences are named: SDL2_ttf.dll is SDL2_ttf,
    libpixman-1-0.dll is pixman."""
    stem = os.path.splitext(dll)[0]
    return re.sub(r"-[\d-]+$", "", re.sub(r"^lib", "", stem))


class TheZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="plumadrift-zip-")
        cls.folder = unpack(cls.temp)
        with zipfile.ZipFile(ZIP) as archive:
            cls.names = archive.namelist()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp)

    def shipped(self, pattern):
        return sorted(name for name in os.listdir(self.folder) if re.fullmatch(pattern, name,
                                                                               re.I))

    def test_one_folder_with_the_game_its_assets_face_and_notes(self):
        top = os.path.splitext(os.path.basename(ZIP))[0]
        self.assertEqual([n for n in self.names if not n.startswith(top + "/")], [])
        for name in ("plumadrift.exe", "freesansbold.ttf", "README.txt"):
            self.assertTrue(os.path.isfile(os.path.join(self.folder, name)), name)
        # Every asset of the checkout, byte for byte, and no other.
        source = os.path.join(harness.SOURCE_DIR, "assets")
        expected = sorted(os.path.relpath(os.path.join(d, f), source)
                          for d, _, files in os.walk(source) for f in files)
        unpacked = os.path.join(self.folder, "assets")
        found = sorted(os.path.relpath(os.path.join(d, f), unpacked)
                       for d, _, files in os.walk(unpacked) for f in files)
        self.assertEqual(found, expected)
        for name in expected:
            with open(os.path.join(source, name), "rb") as a, \
                    open(os.path.join(unpacked, name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
        # Notepad's line ends.
        with open(os.path.join(self.folder, "README.txt"), "rb") as readme:
            text = readme.read()
        self.assertEqual(text.count(b"\n"), text.count(b"\r\n"))

    def test_the_readme_names_the_commit_and_the_source_beside_the_zip(self):
        # The GPL's corresponding source: the commit the zip is built from, and the archive of
        # its source that a release publishes beside the zip (scripts/package-source.sh).
        commit = subprocess.run([os.path.join(harness.SOURCE_DIR, "scripts", "source-commit.sh")],
                                check=True, capture_output=True, text=True).stdout.strip()
        version = re.fullmatch(r"plumadrift-(.+)-windows-x64\.zip", os.path.basename(ZIP))[1]
        with open(os.path.join(self.folder, "README.txt"), encoding="utf-8") as readme:
            text = readme.read()
        self.assertRegex(commit, r"^[0-9a-f]{40}$")
        self.assertIn(commit, text)
        self.assertIn(f"plumadrift-{version}-source.tar.gz", text)

    def test_the_program_declares_long_paths_and_the_dlls_are_stripped(self):
        with open(os.path.join(self.folder, "plumadrift.exe"), "rb") as exe:
            self.assertRegex(exe.read(), rb"<longPathAware [^>]*>true</longPathAware>")
        for dll in self.shipped(r".+\.dll"):
            with self.subTest(dll=dll):
                table = subprocess.run([OBJDUMP, "-t", os.path.join(self.folder, dll)],
                                       check=True, capture_output=True, text=True).stdout
                self.assertNotRegex(table, r"\(scl +\d+\)", "a symbol table")
                headers = subprocess.run([OBJDUMP, "-h", os.path.join(self.folder, dll)],
                                         check=True, capture_output=True, text=True).stdout
                self.assertNotIn(".debug_", headers)

    def test_the_dlls_the_game_loads_and_no_others(self):
        dlls = {name.lower(): name for name in self.shipped(r".+\.dll")}
        self.assertIn("sdl2.dll", dlls)
        system32 = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "system32")
        system = {name.lower() for name in os.listdir(system32)}
        # Every DLL the game loads, through one another, from its folder or Windows' own.
        loaded, todo = set(), [os.path.join(self.folder, "plumadrift.exe")]
        while todo:
            for dll in imported_dlls(todo.pop()):
                if dll in dlls:
                    if dll not in loaded:
                        loaded.add(dll)
                        todo.append(os.path.join(self.folder, dlls[dll]))
                else:
                    self.assertIn(dll, system, f"{dll} is neither shipped nor Windows' own")
        self.assertEqual(sorted(dlls), sorted(loaded), "DLLs shipped that nothing loads")
        # Windows' own DLLs are not shipped.
        self.assertEqual([d for d in dlls if d in system], [])

    def test_a_licence_for_everything_shipped(self):
        licences = self.shipped(r"licenses")
        self.assertEqual(licences, ["licenses"])
        texts = os.listdir(os.path.join(self.folder, "licenses"))
        libraries = {library_of(dll) for dll in self.shipped(r".+\.dll")}
        # The game's own, its face's, each library's and those of the compiler's runtime
        # pieces (MinGW-w64's runtime, winpthreads, GCC's); none of a library it does not ship.
        owners = libraries | {"plumadrift", "freefont", "mingw", "winpthreads", "gcc"}
        for owner in sorted(owners):
            with self.subTest(owner=owner):
                self.assertTrue(any(t.startswith(owner + "-") for t in texts), texts)
        for text in texts:
            with self.subTest(text=text):
                self.assertIn(text.split("-")[0], owners)
                self.assertGreater(os.path.getsize(os.path.join(self.folder, "licenses",
                                                                text)), 100)

    @unittest.skipUnless(REBUILD and OTHER_CACHE, "PLUMADRIFT_WINDOWS_REBUILD and "
                         "PLUMADRIFT_WINDOWS_OTHER_CACHE name no second build folder and cache")
    def test_the_same_bytes_from_another_build_folder_and_cache(self):
        # The libraries built in another cache's folder are the same bytes: no DLL keeps the
        # folder it was built in.
        mine, other = os.path.join(DLLS, ""), os.path.join(OTHER_CACHE, "windows", "prefix",
                                                           "bin", "")
        dlls = sorted(name for name in os.listdir(mine) if name.endswith(".dll"))
        self.assertEqual(dlls, sorted(n for n in os.listdir(other) if n.endswith(".dll")))
        for name in dlls:
            with self.subTest(dll=name):
                with open(mine + name, "rb") as a, open(other + name, "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{name} differs between caches")
        # And the zip packed from another build folder against them.
        out = os.path.join(self.temp, "again")
        script = os.path.join(harness.SOURCE_DIR, "scripts", "package-windows.sh")
        subprocess.run([script], env=dict(os.environ, PLUMADRIFT_WINDOWS_BUILD=REBUILD,
                                          PLUMADRIFT_WINDOWS_DIST=out,
                                          PLUMADRIFT_CI_CACHE=OTHER_CACHE),
                       check=True, stdout=subprocess.DEVNULL, timeout=1800)
        again = os.path.join(out, os.path.basename(ZIP))
        with zipfile.ZipFile(ZIP) as first, zipfile.ZipFile(again) as second:
            self.assertEqual(first.namelist(), second.namelist())
            differing = [info.filename for info in first.infolist()
                         if first.read(info) != second.read(info.filename)]
        self.assertEqual(differing, [], "members that differ between the two builds")
        with open(ZIP, "rb") as a, open(again, "rb") as b:
            self.assertEqual(a.read(), b.read(), "the zips differ, their members do not")


@unittest.skipUnless(PROGRAM and DLLS, "PLUMADRIFT_WINDOWS_PROGRAM and PLUMADRIFT_WINDOWS_DLLS "
                     "name no unstripped program and DLLs")
class TheNotices(unittest.TestCase):
    """packaging/notices.py on the zip's program and DLLs before they were stripped, and the
    zip's licence folder."""

    @classmethod
    def setUpClass(cls):
        os.environ.setdefault("OBJDUMP", OBJDUMP)
        cls.temp = tempfile.mkdtemp(prefix="plumadrift-notices-")
        cls.folder = unpack(cls.temp)
        cls.licenses = os.path.join(cls.folder, "licenses")
        shipped = [name for name in os.listdir(cls.folder) if name.lower().endswith(".dll")]
        cls.binaries = [PROGRAM] + [os.path.join(DLLS, name) for name in sorted(shipped)]
        cls.traces = {path: notices.read_traces("windows", path) for path in cls.binaries}
        cls.seen, cls.unclaimed = notices.linked(notices.WINDOWS, cls.traces)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp)

    def check(self, licenses, binaries=None):
        """Runs the check as the packaging does; returns (its status, its stderr)."""
        run = subprocess.run(
            [sys.executable, os.path.join(harness.SOURCE_DIR, "packaging", "notices.py"),
             "check", "windows", licenses, *(binaries or self.binaries)],
            capture_output=True, text=True, env=dict(os.environ, OBJDUMP=OBJDUMP))
        return run.returncode, run.stderr

    def test_what_the_zip_links_is_found_in_its_binaries(self):
        # Where each piece is linked: the statically linked runtime pieces in the program and
        # in pixman (its thread-local data), the third-party code inside SDL's DLLs.
        expected = {
            "winpthreads": ["plumadrift.exe", "libpixman-1-0.dll"],
            "MinGW-w64 runtime": ["plumadrift.exe", "SDL2.dll"],
            "libgcc": ["plumadrift.exe"],
            "libstdc++": ["plumadrift.exe"],
            "SDL 2": ["plumadrift.exe", "SDL2.dll"],
            "SDL 2's yuv2rgb": ["SDL2.dll"],
            "SDL 2's hidapi": ["SDL2.dll"],
            "SDL 2's libm": ["SDL2.dll"],
            "stb_image": ["SDL2_image.dll"],
            "dr_mp3": ["SDL2_mixer.dll"],
            "FreeType": ["SDL2_ttf.dll"],
            "FreeType's BDF driver": ["libfreetype.dll"],
            "FreeType's PCF driver": ["libfreetype.dll"],
            "pixman": ["plumadrift.exe"],
            "Plumadrift": ["plumadrift.exe"],
        }
        for component, binaries in expected.items():
            with self.subTest(component=component):
                where = {line.split(":")[0] for line in self.seen.get(component, [])}
                for binary in binaries:
                    self.assertIn(binary, where, self.seen.get(component))
        self.assertEqual(self.unclaimed, [])
        self.assertEqual(self.check(self.licenses), (0, ""))

    def test_a_missing_notice_fails_the_check_naming_its_component(self):
        cases = [
            ("winpthreads-LICENSE.txt", "winpthreads"),
            ("mingw-w64-runtime-copyright.txt", "MinGW-w64 runtime"),
            ("gcc-runtime-exception.txt", "libstdc++"),
            ("SDL2-yuv2rgb-LICENSE.txt", "SDL 2's yuv2rgb"),
            ("SDL2-hidapi-LICENSE-bsd.txt", "SDL 2's hidapi"),
            ("SDL2-libm-LICENSE.txt", "SDL 2's libm"),
            ("SDL2_image-stb_image-LICENSE.txt", "stb_image"),
            ("pixman-COPYING.txt", "pixman"),
        ]
        for notice, component in cases:
            with self.subTest(notice=notice):
                licenses = os.path.join(self.temp, "without " + notice)
                shutil.copytree(self.licenses, licenses)
                os.remove(os.path.join(licenses, notice))
                status, stderr = self.check(licenses)
                self.assertEqual(status, 1, stderr)
                self.assertIn(f"{component} is linked", stderr)
                self.assertIn(notice, stderr)

    def test_a_stripped_binary_cannot_be_read_and_fails_the_check(self):
        stripped = os.path.join(self.temp, "stripped.exe")
        subprocess.run([OBJDUMP.replace("objdump", "strip"), "--strip-all", "-o", stripped,
                        PROGRAM], check=True)
        status, stderr = self.check(self.licenses, [stripped])
        self.assertEqual(status, 1, stderr)
        self.assertIn("has no symbol table", stderr)

    def test_an_import_no_component_claims_fails_the_check(self):
        # The compiler's runtime as a DLL, had a library linked it dynamically.
        traces = notices.Traces(imports={"libgcc_s_seh-1.dll", "KERNEL32.dll"},
                                symbols={"SDL_Init"})
        _, unclaimed = notices.linked(notices.WINDOWS, {"SDL2.dll": traces})
        self.assertEqual(unclaimed, ["SDL2.dll: libgcc_s_seh-1.dll"])


if __name__ == "__main__":
    unittest.main()
