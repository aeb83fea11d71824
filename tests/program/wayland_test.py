"""The game as a native Wayland client of a real compositor, weston, with SDL's wayland
video driver and no X display to fall back to: it starts, shows its menu, plays a round
and ends with status 0 by key 3 and by a close request from its title bar."""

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


if __name__ == "__main__":
    unittest.main()
