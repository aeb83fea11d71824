"""Start-up failures: every file or device the game needs that is missing or broken ends
it with status 1 and one line on stderr naming what failed, never with a crash, and before
the window ever shows: it shows only with the main menu's first frame."""

import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

import harness


def remove(path):
    os.remove(path)


def empty(path):
    open(path, "wb").close()


def keep_part(path, divisor):
    """Keeps the first 1/divisor of the file."""
    with open(path, "rb") as original:
        data = original.read()
    with open(path, "wb") as cut:
        cut.write(data[: len(data) // divisor])


def truncate(path):
    """Keeps the first third: the header is whole, the data is cut off."""
    keep_part(path, 3)


def garbage(path):
    """Same size, random bytes."""
    size = os.path.getsize(path)
    with open(path, "wb") as noise:
        noise.write(random.Random(path).randbytes(size))


def half(path):
    """Keeps the first half."""
    keep_part(path, 2)


# Paths that are no regular file. Reading a FIFO would block for good and a link to
# /dev/zero would never end; the game looks before it reads.

def fifo(path):
    os.remove(path)
    os.mkfifo(path)


def link_to_dev_zero(path):
    os.remove(path)
    os.symlink("/dev/zero", path)


def directory(path):
    os.remove(path)
    os.mkdir(path)


def dangling_link(path):
    os.remove(path)
    os.symlink(path + ".gone", path)


def looping_link(path):
    os.remove(path)
    os.symlink(os.path.basename(path), path)


# What the diagnostic says besides the file's name, where the damage fixes it.
DIAGNOSTIC_WORDS = {
    fifo: "not a regular file but a FIFO",
    link_to_dev_zero: "not a regular file but a character device",
    directory: "not a regular file but a directory",
    dangling_link: "No such file or directory",
    looping_link: "Too many levels of symbolic links",
}

# (file under assets/, what is done to it)
# Every step of the start-up order is broken once, in one of the four ways; then files of
# every step that are no regular file.
BROKEN_FILES = [
    ("icon.png", remove),
    ("icon.png", garbage),
    ("icon.png", truncate),
    ("sounds/soundtrack.mp3", remove),
    ("sounds/soundtrack.mp3", garbage),
    ("sounds/menu_sound.mp3", empty),
    ("sounds/menu_sound.mp3", garbage),
    ("sounds/win.wav", empty),
    ("sounds/win.wav", remove),
    ("sounds/lose.wav", garbage),
    ("vexlo/vexlo1.png", remove),
    ("vexlo/vexlo2.png", truncate),
    ("bird/bird1.png", empty),
    ("bird/bird7.png", remove),
    ("bird/bird10.png", garbage),
    ("baloon.png", truncate),
    ("baloon.png", remove),
    ("gas/gas1.png", garbage),
    ("gas/gas4.png", remove),
    ("main.jpg", garbage),
    ("lose.jpg", empty),
    ("next_round.jpg", remove),
    ("sky.png", truncate),
    ("sky.png", garbage),
    ("icon.png", fifo),
    ("sounds/soundtrack.mp3", fifo),
    ("sounds/menu_sound.mp3", link_to_dev_zero),
    ("sounds/lose.wav", link_to_dev_zero),
    ("vexlo/vexlo2.png", fifo),
    ("baloon.png", directory),
    ("gas/gas3.png", dangling_link),
    ("main.jpg", looping_link),
    ("sky.png", fifo),
]


class StartUpCase(unittest.TestCase):
    """One X server for the class, and an empty working directory for each test."""

    @classmethod
    def setUpClass(cls):
        cls.x = harness.XServer()

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="plumadrift-startup-")
        self.addCleanup(shutil.rmtree, self.work)


class StartUpFailures(StartUpCase):
    def run_failing(self, cwd, exe=None, env=None, deadline=harness.DEADLINE, alone=False):
        """Runs the game to its end; returns (its diagnostic line, whether a window was
        mapped). With `alone`, that line must be all that it wrote."""
        before = len(self.x.settle_maps())
        game = harness.Game(self.x, cwd, exe=exe, env=env)
        try:
            status = game.wait_exit(deadline)
        finally:
            game.stop()
        stderr = game.stderr()
        # A window that the failure closes at once may be gone before the watcher reads its
        # caption, so any map counts: in this server only the game maps windows.
        mapped = self.x.settle_maps()[before:]
        # Exit status 1, not a signal.
        self.assertEqual(status, 1, f"exit status {status}, stderr: {stderr!r}")
        # The decoders (libpng, mpg123) may say what they disliked first; the game itself
        # writes exactly one line, the last, and nothing reports a crash.
        lines = stderr.splitlines()
        ours = [line for line in lines if line.startswith("plumadrift")]
        self.assertEqual(len(ours), 1, f"expected one diagnostic line, got {stderr!r}")
        self.assertEqual(ours[0], lines[-1], stderr)
        if alone:
            self.assertEqual(lines, ours, "lines besides the game's own")
        for crash in ("Sanitizer", "runtime error", "Segmentation", "Aborted"):
            self.assertNotIn(crash, stderr)
        return ours[0], bool(mapped)

    def test_broken_asset_files(self):
        for name, damage in BROKEN_FILES:
            with self.subTest(file=name, damage=damage.__name__):
                case = tempfile.mkdtemp(dir=self.work)
                assets = harness.copy_assets(case)
                damage(os.path.join(assets, name))
                line, mapped = self.run_failing(case)
                self.assertIn("assets/" + name, line)
                self.assertIn(DIAGNOSTIC_WORDS.get(damage, ""), line)
                self.assertFalse(mapped, "the window showed although start-up failed")

    def test_no_assets_directory(self):
        line, mapped = self.run_failing(self.work)
        self.assertIn("assets/icon.png", line)
        self.assertFalse(mapped, "a window showed without any assets")

    # Without a display the media layer falls back to its off-screen video driver, so the
    # window "opens" nowhere and the game runs on unseen instead of ending. The game has to
    # refuse that driver when it was not asked for.
    def test_no_display(self):
        harness.copy_assets(self.work)
        # The failure comes before any image is loaded: a short deadline is still generous.
        line, mapped = self.run_failing(self.work, env={"DISPLAY": None}, deadline=15)
        self.assertIn("window", line)
        self.assertFalse(mapped)

    # The game's line is the only one, with the reason the media layer gives; the sound
    # library ALSA, which finds no card, writes none of its own, nor does PipeWire's client
    # library, which SDL 3 asks first and which finds no server.
    def test_no_audio_output(self):
        harness.copy_assets(self.work)
        cases = [
            ("no audio driver of that name", {"SDL_AUDIODRIVER": "no-such-driver"},
             "no-such-driver"),
            # The media layer's own choice of driver: no sound server in the session
            # directory, so it reaches ALSA, which is pointed at a card that no machine has.
            ("no sound server and no sound card",
             {"SDL_AUDIODRIVER": None, "PULSE_SERVER": None, "PIPEWIRE_DEBUG": None,
              "ALSA_CARD": "plumadrift-no-such-card"}, "ALSA"),
            # The same without a session directory, as under su or in CI: there SDL 3's
            # look for a Wayland compositor finds none before it takes the X server, and
            # Wayland's client library writes nothing either.
            ("no session directory, no sound server and no sound card",
             {"SDL_AUDIODRIVER": None, "PULSE_SERVER": None, "PIPEWIRE_DEBUG": None,
              "XDG_RUNTIME_DIR": None, "WAYLAND_DISPLAY": None,
              "ALSA_CARD": "plumadrift-no-such-card"}, "ALSA"),
        ]
        prefix = "plumadrift: cannot play assets/sounds/soundtrack.mp3 (no audio output): "
        # The same line ends with the way to play without sound.
        hint = "; to play without sound: SDL_AUDIODRIVER=dummy plumadrift"
        for what, env, reason in cases:
            with self.subTest(what):
                line, mapped = self.run_failing(self.work, env=env, alone=True)
                self.assertTrue(line.startswith(prefix), line)
                self.assertTrue(line.endswith(hint), line)
                self.assertIn(reason, line[len(prefix):-len(hint)])
                self.assertFalse(mapped, "the window showed although start-up failed")
        # And the way it gives works: the game starts, silent, and shows its menu.
        game = harness.Game(self.x, self.work, env={
            "SDL_AUDIODRIVER": "dummy", "PULSE_SERVER": None,
            "ALSA_CARD": "plumadrift-no-such-card"})
        try:
            game.wait_window()
            game.wait_menu()
        finally:
            game.stop()

    def test_broken_face_file(self):
        # A face file cut in half still opens, and then draws no text at all.
        cases = [
            (remove, "cannot open the face", "No such file or directory"),
            (half, "cannot draw text with the face", "the line it draws is blank"),
            (fifo, "cannot open the face", "not a regular file but a FIFO"),
        ]
        for damage, step, words in cases:
            with self.subTest(damage=damage.__name__):
                # The executable in a directory of its own, with the face beside it.
                case = tempfile.mkdtemp(dir=self.work)
                bin_dir = os.path.join(case, "bin")
                os.mkdir(bin_dir)
                exe = shutil.copy(harness.EXE, bin_dir)
                face = shutil.copy(os.path.join(os.path.dirname(harness.EXE),
                                                "freesansbold.ttf"), bin_dir)
                damage(face)
                harness.copy_assets(case)
                line, mapped = self.run_failing(case, exe=exe)
                self.assertIn(f"{step} {face}: {words}", line)
                self.assertFalse(mapped)


class StartUpWithOddFiles(StartUpCase):
    """Files that are fine to start with although they are not plain copies."""

    def start_and_close(self, cwd, exe=None):
        """Runs the game to its main menu and closes it; returns its window and stderr."""
        game = harness.Game(self.x, cwd, exe=exe)
        self.addCleanup(game.stop)
        window = game.wait_window()
        game.wait_menu()
        # Only the icon's width and height: xprop shows nothing of a large icon read whole.
        icon = subprocess.run(["xprop", "-len", "8", "-id", hex(window), "_NET_WM_ICON"],
                              env=self.x.env, capture_output=True, text=True, check=True).stdout
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        return icon, game.stderr()

    # Links are followed: a link to a regular file is read like the file.
    def test_links_to_regular_files(self):
        bin_dir = os.path.join(self.work, "bin")
        store = os.path.join(self.work, "store")
        os.mkdir(bin_dir)
        os.mkdir(store)
        exe = shutil.copy(harness.EXE, bin_dir)
        os.symlink(os.path.join(os.path.dirname(harness.EXE), "freesansbold.ttf"),
                   os.path.join(bin_dir, "freesansbold.ttf"))
        assets = harness.copy_assets(self.work)
        for name in ("icon.png", "sounds/soundtrack.mp3", "sounds/win.wav", "gas/gas1.png",
                     "sky.png"):
            kept = shutil.move(os.path.join(assets, name), store)
            os.symlink(kept, os.path.join(assets, name))
        _, stderr = self.start_and_close(self.work, exe=exe)
        self.assertNotIn("plumadrift:", stderr)

    # The window system refuses an icon too large for one request, and the X library then
    # ends the process with lines of its own. A large icon is made to fit 256 x 256,
    # keeping its shape.
    def test_large_icons_are_fitted(self):
        cases = [((2050, 2050), (256, 256)), ((3000, 1000), (256, 85)),
                 ((200, 1024), (50, 256))]
        for size, fitted in cases:
            with self.subTest(size=size):
                case = tempfile.mkdtemp(dir=self.work)
                assets = harness.copy_assets(case)
                with Image.open(os.path.join(assets, "icon.png")) as small:
                    small.resize(size).save(os.path.join(assets, "icon.png"))
                icon, stderr = self.start_and_close(case)
                shown = re.search(r"Icon \((\d+) x (\d+)\)", icon)
                self.assertIsNotNone(shown, icon[:200])
                self.assertEqual(tuple(map(int, shown.groups())), fitted)
                self.assertNotIn("X Error", stderr)


if __name__ == "__main__":
    unittest.main()
