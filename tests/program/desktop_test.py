"""The game under a real window manager with a panel, icewm, in an Xvfb of 1600x1200, as
players meet it. On every screen (the menu, the rules, a paused round and a message) the
desktop's fullscreen and back, F11, Alt+Enter, a resize and a minimize with a restore leave
the whole picture showing, scaled into the window between black bars, and the keys acting
on it. Another window that takes the focus pauses a round, which then waits for the
player."""

import subprocess
import time
import unittest

import harness
import play_test
from harness import HEIGHT, WIDTH

WHOLE_SCREEN = (1600, 1200)
GAME_SIZE = (WIDTH, HEIGHT)
# A picture scaled up or down and back again differs from the original by about one level
# per channel on average, most of it at the edges of letters; a frozen, cropped or black
# window differs by tens.
SAME_PICTURE = 6


def paused(image):
    return (harness.dark_fraction(image, play_test.PAUSE_TEXT) > 0.05
            and harness.mean_luminance(image, play_test.SKY_PATCH) > 200)


class Desktop(harness.DesktopTestCase, unittest.TestCase):
    def start(self):
        game = harness.ManagedGame(self.x, self.work)
        self.addCleanup(game.stop)
        game.wait_window()
        self.wait_shows(game, play_test.menu_showing, "the menu")
        return game

    def wait_shows(self, game, condition, what):
        """Waits until the game's picture, scaled back from the window, meets condition;
        returns it."""
        return harness.game_picture(
            game.wait_screen(lambda i: condition(harness.game_picture(i)), what))

    def wait_picture(self, game, reference, size, what):
        """Waits until the window has `size` and shows `reference` whole, scaled into it,
        with black bars beside it."""
        def check(image):
            return (image.size == size and harness.bars_black(image)
                    and harness.picture_difference(harness.game_picture(image), reference)
                    < SAME_PICTURE)
        return game.wait_screen(check, f"{what} at {size[0]}x{size[1]}")

    def wait_unviewable(self, game):
        def gone():
            info = subprocess.run(["xwininfo", "-id", hex(game.window)], env=self.x.env,
                                  capture_output=True, text=True).stdout
            return "IsViewable" not in info
        harness.wait_for(gone, what="the window to be minimized")

    def through_the_desktop(self, game, reference, what, keys_act):
        """Every change of the window in turn, each followed by the way back: the picture
        stays whole at every size, and keys_act(game) shows that keys act on it after."""
        window = hex(game.window)

        def xdotool(*args):
            subprocess.run(["xdotool", *args], env=self.x.env, check=True)

        changes = [
            ("the window manager's fullscreen",
             lambda: game.wmctrl("-b", "add,fullscreen"),
             lambda: game.wmctrl("-b", "remove,fullscreen"), WHOLE_SCREEN),
            ("F11", lambda: game.key("F11"), lambda: game.key("F11"), WHOLE_SCREEN),
            ("Alt+Enter", lambda: game.key("alt+Return"), lambda: game.key("alt+Return"),
             WHOLE_SCREEN),
            ("a resize to 1000x750", lambda: xdotool("windowsize", window, "1000", "750"),
             lambda: xdotool("windowsize", window, str(WIDTH), str(HEIGHT)), (1000, 750)),
            ("minimize and restore",
             lambda: (xdotool("windowminimize", window), self.wait_unviewable(game)),
             lambda: subprocess.run(["wmctrl", "-i", "-a", window], env=self.x.env,
                                    check=True), None),
        ]
        for name, change, back, size in changes:
            with self.subTest(screen=what, change=name):
                change()
                if size is not None:
                    shot = self.wait_picture(game, reference, size, what)
                    harness.save_screenshot(shot, f"desktop-{what}-{name}".replace(" ", "-"))
                back()
                self.wait_picture(game, reference, GAME_SIZE, f"{what} back in a window")
                keys_act(game)

    def test_menu_and_rules(self):
        game = self.start()
        menu = harness.game_picture(game.shot())

        def rules_and_back(game):
            game.key("2")
            self.wait_shows(game, play_test.rules_showing, "the rules")
            game.key("Escape")
            self.wait_shows(game, play_test.menu_showing, "the menu")

        self.through_the_desktop(game, menu, "menu", rules_and_back)

        game.key("2")
        rules = self.wait_shows(game, play_test.rules_showing, "the rules")

        def menu_and_back(game):
            game.key("Escape")
            self.wait_shows(game, play_test.menu_showing, "the menu")
            game.key("2")
            self.wait_shows(game, play_test.rules_showing, "the rules")

        self.through_the_desktop(game, rules, "rules", menu_and_back)
        game.key("Escape")
        self.wait_shows(game, play_test.menu_showing, "the menu")
        game.key("3")
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_paused_round_and_message(self):
        game = self.start()
        game.key("1")
        self.wait_shows(game, play_test.playing, "a round")
        game.key("Escape")
        pause = self.wait_shows(game, paused, "the paused round")

        def resume_and_pause(game):
            game.key("Escape")
            self.wait_shows(game, lambda i: play_test.playing(i) and not paused(i),
                            "the round going on")
            game.key("Escape")
            self.wait_shows(game, paused, "the paused round")

        self.through_the_desktop(game, pause, "paused round", resume_and_pause)

        # Vexlo falls past the bottom: the message of a lost game.
        game.key("a")
        message = self.wait_shows(game, play_test.lost, "the message of a lost game")
        time.sleep(0.5)
        message = harness.game_picture(game.shot())

        def still_waiting(game):
            self.assertTrue(play_test.lost(harness.game_picture(game.shot())))

        self.through_the_desktop(game, message, "message", still_waiting)
        game.key("space")
        self.wait_shows(game, play_test.menu_showing, "the menu after the message")
        game.key("3")
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_a_minimized_paused_round_shows_its_paused_frame_again_on_restore(self):
        """Minimized, a paused round draws nothing; restored, with no key pressed and the
        pointer still, the restore alone shows its paused frame again, in a window and
        fullscreen. A key then resumes the round."""
        cases = [("in a window", None, GAME_SIZE), ("fullscreen", "F11", WHOLE_SCREEN)]
        for what, key, size in cases:
            with self.subTest(what):
                game = self.start()
                if key:
                    game.key(key)
                    harness.wait_for(lambda: game.size() == size, what="the fullscreen window")
                    game.wait_settled()
                game.key("1")
                self.wait_shows(game, play_test.playing, "a round")
                game.key("Escape")
                pause = self.wait_shows(game, paused, "the paused round")
                window = hex(game.window)
                subprocess.run(["xdotool", "windowminimize", window], env=self.x.env,
                               check=True)
                self.wait_unviewable(game)
                # Longer than the rest of the round's fall: a round that went on would end.
                time.sleep(3)
                subprocess.run(["wmctrl", "-i", "-a", window], env=self.x.env, check=True)
                shot = self.wait_picture(game, pause, size, f"the paused round restored {what}")
                harness.save_screenshot(shot, f"desktop-restored-paused-round-{what}"
                                        .replace(" ", "-"))
                game.key("Escape")
                self.wait_shows(game, lambda i: play_test.playing(i) and not paused(i),
                                "the round going on")
                game.request_close()
                self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_another_window_taking_the_focus_pauses_the_round(self):
        game = self.start()
        game.key("1")
        self.wait_shows(game, play_test.playing, "a round")
        # Beside the game's window, so that it covers none of it.
        other = subprocess.Popen(["xmessage", "-geometry", "140x80+1450+200", "elsewhere"],
                                 env=self.x.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        self.wait_shows(game, paused, "the round paused when the other window took the focus")
        # Longer than what was left of the round's fall: a round that went on would be lost.
        time.sleep(16)
        self.assertTrue(paused(harness.game_picture(game.shot())), "the round went on")
        subprocess.run(["wmctrl", "-i", "-a", hex(game.window)], env=self.x.env, check=True)
        time.sleep(0.5)
        self.assertTrue(paused(harness.game_picture(game.shot())),
                        "the focus coming back resumed the round without a key")
        game.key("a")
        self.wait_shows(game, lambda i: play_test.playing(i) and not paused(i),
                        "the round going on after a key")
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
