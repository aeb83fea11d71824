"""Start-up failures: every file or device the game needs that is missing or broken ends
it with status 1 and one line on stderr naming what failed, never with a crash; the window
shows only once the icon has loaded and the display is there."""

import os
import random
import shutil
import tempfile
import unittest

import harness


def remove(path):
    os.remove(path)


def empty(path):
    open(path, "wb").close()


def truncate(path):
    """Keeps the first third: the header is whole, the data is cut off."""
    with open(path, "rb") as original:
        data = original.read()
    with open(path, "wb") as cut:
        cut.write(data[: len(data) // 3])


def garbage(path):
    """Same size, random bytes."""
    size = os.path.getsize(path)
    with open(path, "wb") as noise:
        noise.write(random.Random(path).randbytes(size))


# (file under assets/, what is done to it, whether the window shows before the failure)
# Every step of the start-up order is broken once, in one of the four ways.
BROKEN_FILES = [
    ("icon.png", remove, False),
    ("icon.png", garbage, False),
    ("icon.png", truncate, False),
    ("sounds/soundtrack.mp3", remove, True),
    ("sounds/soundtrack.mp3", garbage, True),
    ("sounds/menu_sound.mp3", empty, True),
    ("sounds/menu_sound.mp3", garbage, True),
    ("sounds/win.wav", empty, True),
    ("sounds/win.wav", remove, True),
    ("sounds/lose.wav", garbage, True),
    ("vexlo/vexlo1.png", remove, True),
    ("vexlo/vexlo2.png", truncate, True),
    ("bird/bird1.png", empty, True),
    ("bird/bird7.png", remove, True),
    ("bird/bird10.png", garbage, True),
    ("baloon.png", truncate, True),
    ("baloon.png", remove, True),
    ("gas/gas1.png", garbage, True),
    ("gas/gas4.png", remove, True),
    ("main.jpg", garbage, True),
    ("lose.jpg", empty, True),
    ("next_round.jpg", remove, True),
    ("sky.png", truncate, True),
    ("sky.png", garbage, True),
]


class StartUpFailures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = harness.XServer()

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="plumadrift-startup-")
        self.addCleanup(shutil.rmtree, self.work)

    def run_failing(self, cwd, exe=None, env=None, deadline=harness.DEADLINE):
        """Runs the game to its end; returns (stderr, whether a window was mapped)."""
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
        for crash in ("Sanitizer", "runtime error", "Segmentation", "Aborted"):
            self.assertNotIn(crash, stderr)
        return ours[0], bool(mapped)

    def test_broken_asset_files(self):
        for name, damage, window_expected in BROKEN_FILES:
            with self.subTest(file=name, damage=damage.__name__):
                case = tempfile.mkdtemp(dir=self.work)
                assets = harness.copy_assets(case)
                damage(os.path.join(assets, name))
                line, mapped = self.run_failing(case)
                self.assertIn("assets/" + name, line)
                self.assertEqual(mapped, window_expected,
                                 "window shown" if mapped else "window never shown")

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

    def test_no_audio_output(self):
        harness.copy_assets(self.work)
        line, mapped = self.run_failing(self.work, env={"SDL_AUDIODRIVER": "no-such-driver"})
        self.assertIn("assets/sounds/soundtrack.mp3", line)
        self.assertIn("audio", line)
        self.assertTrue(mapped, "the window should show before the soundtrack starts")

    def test_missing_face_file(self):
        # The executable alone in a directory of its own, without the face beside it.
        bin_dir = os.path.join(self.work, "bin")
        os.mkdir(bin_dir)
        exe = shutil.copy(harness.EXE, bin_dir)
        harness.copy_assets(self.work)
        line, mapped = self.run_failing(self.work, exe=exe)
        self.assertIn(os.path.join(bin_dir, "freesansbold.ttf"), line)
        self.assertTrue(mapped)


if __name__ == "__main__":
    unittest.main()
