"""Nothing stale on the display: the game sends only the areas of each frame that changed,
and after every change of the window (pausing, a minimize and restore, fullscreen and back,
a resize, another window covering it and going) the window shows exactly the picture that
sending the whole frame shows. A paused round holds one frame still, so each screenshot can
be held against it: at the game's size and at twice it (fullscreen on a 2560x1920 screen,
each game pixel a 2x2 block) to the last pixel, and scaled to another size tile by tile."""

import subprocess
import unittest

import numpy
from PIL import Image

import harness
import play_test
from harness import HEIGHT, WIDTH

# The largest mean difference per channel in any 32x32 tile of a picture scaled to another
# size and back: the two bilinear scalings differ by a few levels at sharp edges, while a
# stale or black tile differs by tens.
SAME_TILE = 24


def paused(image):
    return (harness.dark_fraction(image, play_test.PAUSE_TEXT) > 0.05
            and harness.mean_luminance(image, play_test.SKY_PATCH) > 200)


def same(image, reference):
    return image.size == reference.size and numpy.array_equal(numpy.asarray(image),
                                                              numpy.asarray(reference))


def twice(image):
    pixels = numpy.asarray(image)
    return Image.fromarray(pixels.repeat(2, axis=0).repeat(2, axis=1))


def worst_tile(image, reference):
    """The largest mean difference of any 32x32 tile of two pictures of the game's size."""
    diff = numpy.abs(numpy.asarray(image, dtype=numpy.int32)
                     - numpy.asarray(reference, dtype=numpy.int32)).mean(axis=2)
    tiles = diff.reshape(HEIGHT // 32, 32, WIDTH // 32, 32).mean(axis=(1, 3))
    return float(tiles.max())


class Stale(harness.DesktopTestCase, unittest.TestCase):
    screen = "2560x1920"

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.x.env, check=True)

    def restore(self, game):
        subprocess.run(["wmctrl", "-i", "-a", hex(game.window)], env=self.x.env, check=True)

    def minimize(self, game):
        self.xdotool("windowminimize", hex(game.window))

        def gone():
            info = subprocess.run(["xwininfo", "-id", hex(game.window)], env=self.x.env,
                                  capture_output=True, text=True).stdout
            return "IsViewable" not in info
        harness.wait_for(gone, what="the window to be minimized")

    def test_every_change_of_the_window_shows_the_whole_frame(self):
        game = harness.ManagedGame(self.x, self.work)
        self.addCleanup(game.stop)
        game.wait_window()
        game.wait_screen(play_test.menu_showing, "the menu")
        game.key("1")
        game.wait_screen(play_test.playing, "a round")
        game.key("Escape")
        # The veil's first frame and the paused frames after it came as changed areas only.
        first = game.wait_screen(paused, "the paused round")

        # Minimized and restored, the window is sent whole.
        self.minimize(game)
        self.restore(game)
        frame = game.wait_screen(lambda i: i.size == (WIDTH, HEIGHT) and paused(i),
                                 "the paused round restored")
        self.assertTrue(same(first, frame), "the paused frame sent in parts differs from the "
                        "paused frame sent whole")

        back = lambda what: game.wait_screen(lambda i: same(i, frame), what)
        game.key("F11")
        shot = game.wait_screen(lambda i: same(i, twice(frame)),
                                "the paused frame in 2x2 blocks, fullscreen")
        harness.save_screenshot(shot, "stale-fullscreen")
        game.key("F11")
        back("the paused frame back in the window")

        self.xdotool("windowsize", hex(game.window), "1000", "750")
        shot = game.wait_screen(
            lambda i: i.size == (1000, 750) and harness.bars_black(i)
            and worst_tile(harness.game_picture(i), frame) < SAME_TILE,
            "the paused frame scaled whole into 1000x750")
        harness.save_screenshot(shot, "stale-resized")
        self.xdotool("windowsize", hex(game.window), str(WIDTH), str(HEIGHT))
        back("the paused frame back at the game's size")

        # Another window over the middle of the game's, then gone: the part it covered is
        # shown again.
        x, y = game.geometry()[:2]
        other = subprocess.Popen(["xmessage", "-geometry", f"600x400+{x + 300}+{y + 250}",
                                  "over the game"], env=self.x.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        game.wait_screen(lambda i: not same(i, frame), "the other window over the game's")
        other.kill()
        other.wait()
        self.restore(game)
        back("the paused frame uncovered")

        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
