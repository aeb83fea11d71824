"""Screens of every size: on laptop screens of 1366x768 and 1280x800 the window is smaller
than the game, lies wholly on the screen and shows every frame whole, scaled down, and
clicks find the menu's options at their scaled heights; on a 1600x1200 screen the window
keeps the game's own 1280x960.

The checks look at screenshots scaled back up to the game's 1280x960, so that they can use
the places where the game draws things."""

import unittest

from PIL import Image

import harness
from harness import HEIGHT, WIDTH, dark_fraction, mean_luminance

TITLE = (540, 440, 740, 478)        # "Plumadrift"
FIRST_RULE = (200, 540, 1080, 576)  # the rules' first line
PLAY_OPTION = (560, 490, 720, 526)  # "1. Play"
HOVER_MARK = (540, 495, 556, 516)   # the triangle beside "1. Play"; 50 px lower per option
ROUND_LINE = (1110, 10, 1270, 46)   # "Round N", top right
TOP_SKY = (0, 60, 1080, 200)        # the sky's top rows, left of the round line
BALLOON_ROW = (0, 860, 1280, 910)   # the balloon's course near the bottom
# The menu's hover bands in the game's rows; a click anywhere across them chooses.
TASK_BAND_MIDDLE = 565
EXIT_BAND_MIDDLE = 615


def in_game_size(image):
    return image if image.size == (WIDTH, HEIGHT) else image.resize((WIDTH, HEIGHT),
                                                                     Image.BILINEAR)


def menu_showing(image):
    return harness.menu_showing(image) and dark_fraction(image, PLAY_OPTION) > 0.08


def rules_showing(image):
    return dark_fraction(image, FIRST_RULE) > 0.08 and dark_fraction(image, PLAY_OPTION) < 0.005


def hover_mark(option):
    left, top, right, bottom = HOVER_MARK
    return (left, top + 50 * (option - 1), right, bottom + 50 * (option - 1))


def balloon_showing(image):
    """The balloon's strong stripes in its row, over the pale hills and grass."""
    values = harness.pixels(image, BALLOON_ROW)
    return sum(1 for p in values if max(p) - min(p) > 120) > 300


def round_showing(image):
    """The round's sky from its top rows down, the round line and the balloon's row."""
    return (dark_fraction(image, ROUND_LINE) > 0.05 and mean_luminance(image, TOP_SKY) > 150
            and dark_fraction(image, PLAY_OPTION) < 0.005 and balloon_showing(image))


class Screen:
    """Mixed into a test case with a `screen` size: one Xvfb of that size."""

    def start(self):
        game = harness.Game(self.x, self.work)
        self.addCleanup(game.stop)
        game.wait_window()
        return game

    def wait(self, game, condition, what, deadline=harness.DEADLINE):
        return game.wait_screen(lambda i: condition(in_game_size(i)), what, deadline)

    def assert_wholly_on_screen(self, game):
        x, y, width, height = game.geometry()
        screen_width, screen_height = self.x.screen
        self.assertTrue(0 <= x and x + width <= screen_width and 0 <= y
                        and y + height <= screen_height,
                        f"window at {x},{y} {width}x{height} on a {self.screen} screen")
        return width, height


class SmallScreen(Screen):
    def test_the_window_fits_and_shows_the_whole_round(self):
        game = self.start()
        width, height = self.assert_wholly_on_screen(game)
        self.assertLess(height, HEIGHT)
        self.assertEqual(width * 3, height * 4, f"{width}x{height} is not 4:3")
        # Title bars fit above the window.
        self.assertLessEqual(height + 40, self.x.screen[1])

        self.wait(game, menu_showing, "the scaled menu")
        game.key("1")
        shot = self.wait(game, round_showing, "the sky, the round line and the balloon's row")
        harness.save_screenshot(shot, f"round-on-{self.screen}")
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def choose_by_mouse(self, game, option, game_row):
        """Points at the option's band at its scaled height, waits for its mark, clicks."""
        width, height = game.geometry()[2:]
        x, y = width // 2, game_row * height // HEIGHT
        game.point(x, y)
        self.wait(game, lambda i: dark_fraction(i, hover_mark(option)) > 0.3,
                  f"the mark beside option {option}")
        game.click(x, y)

    def test_clicks_find_the_options_at_their_scaled_heights(self):
        game = self.start()
        self.wait(game, menu_showing, "the scaled menu")
        self.choose_by_mouse(game, 2, TASK_BAND_MIDDLE)
        self.wait(game, rules_showing, "the rules by a click on their scaled line")
        game.key("Escape")
        self.wait(game, menu_showing, "the menu after Escape")
        self.choose_by_mouse(game, 3, EXIT_BAND_MIDDLE)
        self.assertEqual(game.wait_exit(), 0, game.stderr())


class Laptop1366x768(SmallScreen, harness.GameTestCase, unittest.TestCase):
    screen = "1366x768"


class Laptop1280x800(SmallScreen, harness.GameTestCase, unittest.TestCase):
    screen = "1280x800"


class Desktop1600x1200(Screen, harness.GameTestCase, unittest.TestCase):
    screen = "1600x1200"

    def test_the_window_keeps_the_games_size(self):
        game = self.start()
        self.assertEqual(self.assert_wholly_on_screen(game), (WIDTH, HEIGHT))
        shot = self.wait(game, menu_showing, "the menu")
        self.assertEqual(game.shot().size, (WIDTH, HEIGHT))
        self.assertTrue(menu_showing(shot))
        game.key("3")
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
