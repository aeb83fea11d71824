"""The game on every kind of screen players have, under icewm: 16-bit, 24-bit and 30-bit
(deep colour) X screens, where it starts and shows its true colours windowed, scaled and
fullscreen, and a 3840x2160 screen, where its window opens at twice the game's size with
every game pixel a sharp 2x2 block."""

import os
import shutil
import tempfile
import unittest

import numpy

import harness
import play_test
from harness import HEIGHT, WIDTH

# The mean difference per channel from the same picture on a 24-bit screen: a 16-bit
# screen's 5 and 6 bits to a colour differ by about 2 levels, a false colour or a black
# window by tens.
SAME_COLOURS = 5


class Displays(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="plumadrift-")
        harness.copy_assets(cls.work)
        cls.references = {}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def start(self, screen, depth):
        x = harness.XServer(screen, depth)
        self.addCleanup(x.close)
        wm = harness.IceWM(x)
        self.addCleanup(wm.close)
        env = None
        if depth == 30 and harness.SANITIZED:
            # On a 30-bit screen SDL 2 draws the window through OpenGL; Mesa's driver leaks a
            # little and is unloaded before the leak checker reports, so its frames cannot
            # be named in a suppression. The other depths check the game's own leaks.
            env = {"LSAN_OPTIONS": os.environ.get("LSAN_OPTIONS", "") + ":detect_leaks=0"}
        game = harness.ManagedGame(x, self.work, env=env)
        self.addCleanup(game.stop)
        game.wait_window()
        return x, game

    def wait_shows(self, game, condition, what):
        return game.wait_screen(lambda i: condition(harness.game_picture(i)), what)

    def reference(self, screen):
        """The menu as the game shows it on a 24-bit screen of this size, scaled back to
        the game's size."""
        if screen not in self.references:
            x, game = self.start(screen, 24)
            shot = self.wait_shows(game, play_test.menu_showing, "the menu at depth 24")
            self.references[screen] = harness.game_picture(shot)
            game.request_close()
            self.assertEqual(game.wait_exit(), 0, game.stderr())
        return self.references[screen]

    def the_menu_everywhere(self, screen, depth):
        """Start, the menu in true colours, F11 and back, and a click on "2. Task" that
        shows the rules."""
        reference = self.reference(screen)
        x, game = self.start(screen, depth)
        name = f"displays-depth-{depth}-{screen}"
        opened = game.size()

        def true_menu(image):
            picture = harness.game_picture(image)
            return (play_test.menu_showing(picture) and harness.bars_black(image)
                    and harness.picture_difference(picture, reference) < SAME_COLOURS)

        shot = game.wait_screen(true_menu, f"the menu in its colours at depth {depth}")
        harness.save_screenshot(shot, name)

        game.key("F11")
        shot = game.wait_screen(lambda i: i.size == x.screen and true_menu(i),
                                f"the fullscreen menu at depth {depth}")
        harness.save_screenshot(shot, name + "-fullscreen")
        game.key("F11")
        game.wait_screen(lambda i: i.size == opened and true_menu(i),
                         f"the menu back in its window at depth {depth}")

        # The pointer maps through the scale: the middle of the "2. Task" band.
        scale = opened[0] / WIDTH
        y = int(565 * scale)
        game.point(WIDTH // 2 * scale, y)
        game.wait_screen(lambda i: play_test.dark_fraction(
            harness.game_picture(i), play_test.hover_mark(2)) > 0.3, "the mark beside 2")
        game.click(int(WIDTH // 2 * scale), y)
        self.wait_shows(game, play_test.rules_showing, f"the rules at depth {depth}")
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        return opened

    def test_16_bit_screen(self):
        self.assertEqual(self.the_menu_everywhere("1600x1200", 16), (WIDTH, HEIGHT))

    def test_16_bit_laptop_screen_where_the_window_is_scaled(self):
        # icewm's panel takes some rows: the largest 4:3 window below it.
        width, height = self.the_menu_everywhere("1366x768", 16)
        self.assertLess(width, WIDTH)
        self.assertEqual(width * 3, height * 4)

    def test_30_bit_deep_colour_screen(self):
        self.assertEqual(self.the_menu_everywhere("1600x1200", 30), (WIDTH, HEIGHT))

    def test_24_bit_screen(self):
        self.assertEqual(self.the_menu_everywhere("1600x1200", 24), (WIDTH, HEIGHT))

    # On a 3840x2160 screen the window opens at 2560x1920, centred, and each game pixel is
    # a 2x2 block: the title's strokes are as sharp as at the game's size. Fullscreen, the
    # picture fills the screen's height between black bars.
    def test_a_4k_screen_opens_the_window_at_twice_the_size(self):
        reference = self.reference("1600x1200")
        x, game = self.start("3840x2160", 24)
        self.assertEqual(game.size(), (2 * WIDTH, 2 * HEIGHT))
        left = game.geometry()[0]
        self.assertLess(abs(left - (3840 - 2 * WIDTH) // 2), 8, "not centred across")
        shot = self.wait_shows(game, play_test.menu_showing, "the menu at twice its size")
        harness.save_screenshot(shot, "displays-4k-window")
        l, t, r, b = play_test.TITLE
        title = numpy.asarray(shot.crop((2 * l, 2 * t, 2 * r, 2 * b)), dtype=numpy.int32)
        blocks = title.reshape(b - t, 2, r - l, 2, 3)
        spread = blocks.max(axis=(1, 3)) - blocks.min(axis=(1, 3))
        self.assertGreater(play_test.dark_fraction(shot, (2 * l, 2 * t, 2 * r, 2 * b)), 0.08)
        self.assertEqual(int(spread.max()), 0, "a 2x2 block of the title is not one colour")
        self.assertLess(harness.picture_difference(harness.game_picture(shot), reference),
                        SAME_COLOURS)

        game.key("F11")
        shot = game.wait_screen(
            lambda i: i.size == (3840, 2160) and harness.bars_black(i)
            and harness.picture_difference(harness.game_picture(i), reference) < SAME_COLOURS,
            "the fullscreen menu")
        self.assertEqual(harness.picture_place(3840, 2160), (480, 0, 3360, 2160))
        harness.save_screenshot(shot, "displays-4k-fullscreen")
        game.key("F11")
        game.wait_screen(lambda i: i.size == (2 * WIDTH, 2 * HEIGHT), "the window again")
        # The window manager may move the window back after its size comes back: the pointer
        # is placed against the window once it stays where it is.
        game.wait_settled()
        # A click in the doubled window lands on the game's "2. Task".
        game.point(WIDTH, 2 * 565)
        game.wait_screen(lambda i: play_test.dark_fraction(
            harness.game_picture(i), play_test.hover_mark(2)) > 0.3, "the mark beside 2")
        game.click(WIDTH, 2 * 565)
        self.wait_shows(game, play_test.rules_showing, "the rules")
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
