"""The game as a native Wayland client of a real compositor, weston, with SDL's wayland
video driver and no X display to fall back to: it starts, shows its menu, plays a round
and ends with status 0 by key 3 and by a close request from its title bar. On a small
output the whole title bar lies below weston's panel, where its close button works."""

import unittest

import harness
from harness import dark_fraction, mean_luminance

ROUND_LINE = (1110, 10, 1270, 46)   # "Round N", top right
SKY_PATCH = (200, 300, 1080, 420)   # open sky
PLAY_OPTION = (560, 490, 720, 526)  # "1. Play"


def playing(image):
    return (dark_fraction(image, ROUND_LINE) > 0.05 and mean_luminance(image, SKY_PATCH) > 150
            and dark_fraction(image, PLAY_OPTION) < 0.005)


class Wayland(harness.GameTestCase, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.weston = harness.Weston(cls.x)

    @classmethod
    def tearDownClass(cls):
        cls.weston.close()
        super().tearDownClass()

    def start(self):
        game = harness.WaylandGame(self.weston, self.work)
        self.addCleanup(game.stop)
        menu = game.wait_menu()
        self.assertEqual(game.stderr(), "", "the game complained while starting")
        return game, menu

    def test_menu_round_and_the_ways_out(self):
        def key_three(game):
            game.key("3")

        def close_in_the_menu(game):
            game.request_close()

        def close_in_play(game):
            game.key("1")
            harness.save_screenshot(game.wait_screen(playing, "a round"), "wayland-round")
            game.request_close()

        for name, way_out in [("key 3", key_three), ("close request in the menu",
                                                     close_in_the_menu),
                              ("close request in play", close_in_play)]:
            with self.subTest(name):
                game, menu = self.start()
                if name == "key 3":
                    harness.save_screenshot(menu, "wayland-menu")
                way_out(game)
                self.assertEqual(game.wait_exit(), 0, game.stderr())


# weston's panel along the top of its output, in rows.
PANEL_ROWS = 32
# The luminance below which a row above the window counts as its title bar.
TITLE_BAR_DARK = 64


class SmallOutput(harness.GameTestCase, unittest.TestCase):
    """weston with the output of a 1366x768 laptop. SDL reports the whole output as usable
    there, panel and all, so the game keeps room for a panel above its title bar: its
    window is the largest 4:3 size that leaves 40 rows for each, 916x687."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.weston = harness.Weston(cls.x, 1366, 768)

    @classmethod
    def tearDownClass(cls):
        cls.weston.close()
        super().tearDownClass()

    def test_the_title_bar_lies_below_the_panel(self):
        size = (916, 687)
        game = harness.WaylandGame(self.weston, self.work)
        self.addCleanup(game.stop)
        found = []

        def title_bar_top(output, x, y):
            """The first row of the title bar: the dark rows right above the window's
            picture. Its shade depends on the decoration library: near black in older ones,
            a grey of 48 in newer ones; the desktop's background is lighter than either."""
            top = y
            while top > 0 and harness.luminance(output.getpixel((x + 4, top - 1))) \
                    < TITLE_BAR_DARK:
                top -= 1
            return top

        def window_found():
            # The decorations may reach the screen a frame after the picture, on a busy
            # machine: wait for both.
            output = self.weston.shot()
            origin = harness.find_menu(output, size)
            if origin is None:
                return None
            found[:] = [output, origin, title_bar_top(output, *origin)]
            return origin[1] - found[2] > 10

        try:
            harness.wait_for(window_found, interval=0.2,
                             what="the scaled menu and its title bar in the compositor")
        finally:
            if found:
                harness.save_screenshot(found[0], "wayland-1366x768")
        output, (x, y), top = found
        self.assertGreaterEqual(top, PANEL_ROWS, f"the title bar begins at row {top}, under "
                                                 "the panel")
        # Its close button, the right-most of the bar, ends the game.
        game.origin = (x, y)
        game.request_close(width=size[0])
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
