"""The game end to end, driven as a player would: the main menu and the rules screen, a
game with steering, pause, a lost round and the record line, a try at landing on the
balloon, the ways out, and the soundtrack on the audio output.

Every check looks at regions whose content the game fixes, never at whole images. The
suite keeps screenshots of what it saw in the screenshots directory."""

import os
import shutil
import struct
import tempfile
import time
import unittest

import harness
from harness import dark_fraction, mean_luminance

# Where the game draws things, in window coordinates (left, top, right, bottom).
TITLE = (540, 440, 740, 478)          # "Plumadrift", its bottom at the middle row
PLAY_OPTION = (560, 490, 720, 526)     # "1. Play", first line under the title
FIRST_RULE = (200, 540, 1080, 576)     # the rules' first line, under an empty line
HOVER_MARK = (540, 495, 556, 516)      # the triangle beside "1. Play"; 50 px lower for
                                       # the next option
ROUND_LINE = (1110, 10, 1270, 46)      # "Round N", top right
RECORD_LINE = (1140, 50, 1268, 76)     # "Record N" under it
SKY_PATCH = (200, 300, 1080, 420)      # open sky above the pause text
PAUSE_TEXT = (420, 460, 860, 500)      # "Press any key to continue", centred
MESSAGE_BAND = (0, 300, 1280, 430)     # where the round's message stands
LOSS_TEXT_LEFT = (300, 320, 520, 356)  # left end of "You lost, but Vexlo never loses!"


def menu_showing(image):
    return harness.menu_showing(image) and dark_fraction(image, PLAY_OPTION) > 0.08


def rules_showing(image):
    return (dark_fraction(image, FIRST_RULE) > 0.08
            and dark_fraction(image, PLAY_OPTION) < 0.005
            and dark_fraction(image, TITLE) > 0.08)


def playing(image):
    """The sky with the HUD's round line: dark letters in the top-right corner."""
    return (dark_fraction(image, ROUND_LINE) > 0.05
            and mean_luminance(image, SKY_PATCH) > 150
            and dark_fraction(image, PLAY_OPTION) < 0.005)


def message_showing(image):
    """A round's end: the band under the message turns dark, white text on it."""
    return (mean_luminance(image, MESSAGE_BAND) < 100
            and white_fraction(image, (0, 320, 1280, 356)) > 0.01)


def lost(image):
    return message_showing(image) and white_fraction(image, LOSS_TEXT_LEFT) > 0.05


def hover_mark(option):
    """Where the triangle beside option 1, 2 or 3 is drawn."""
    left, top, right, bottom = HOVER_MARK
    return (left, top + 50 * (option - 1), right, bottom + 50 * (option - 1))


def choose_by_mouse(game, option, y):
    """As a player does: point at the option's line, see it marked, then click. The menu
    judges a click by the pointer's place as of its previous frame."""
    game.point(640, y)
    game.wait_screen(lambda i: dark_fraction(i, hover_mark(option)) > 0.3,
                     f"the mark beside option {option}")
    game.click(640, y)


def white_fraction(image, box):
    values = harness.pixels(image, box)
    return sum(1 for p in values if min(p) > 220) / len(values)


def vexlo_position(image):
    """The centre of Vexlo's orange pixels over the sky, or None when none show. The
    balloon's stripes at the bottom are left out."""
    data = image.crop((0, 0, 1280, 800)).getdata()
    found = [(i % 1280, i // 1280) for i, p in enumerate(data) if harness.is_orange(p)]
    if len(found) < 5:
        return None
    return (sum(x for x, _ in found) / len(found), sum(y for _, y in found) / len(found))


def gas_showing(image):
    """Grey puffs of gas above the hills: neutral pixels of middle brightness."""
    count = 0
    for r, g, b in image.crop((0, 100, 1280, 780)).resize((320, 170)).getdata():
        if abs(r - g) < 25 and abs(g - b) < 35 and 60 < harness.luminance((r, g, b)) < 160:
            count += 1
    return count > 20


class Player(harness.GameTestCase, unittest.TestCase):
    def start(self, env=None):
        game = harness.Game(self.x, self.work, env=env)
        self.addCleanup(game.stop)
        game.wait_window()
        game.wait_screen(menu_showing, "the main menu")
        return game

    def assert_clean_exit(self, game):
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    def test_menu_and_rules(self):
        game = self.start()
        harness.save_screenshot(game.shot(), "menu")

        # The pointer on "1. Play" marks it with the triangle; off the options, no mark.
        game.point(700, 505)
        game.wait_screen(lambda i: dark_fraction(i, hover_mark(1)) > 0.3, "the hover mark")
        game.point(40, 900)
        game.wait_screen(lambda i: dark_fraction(i, hover_mark(1)) < 0.02, "the mark to go")

        game.key("2")
        harness.save_screenshot(game.wait_screen(rules_showing, "the rules by key 2"), "rules")
        game.key("Escape")
        game.wait_screen(menu_showing, "the menu after Escape")

        choose_by_mouse(game, 2, 565)
        game.wait_screen(rules_showing, "the rules by a click on their line")
        game.key("Escape")
        game.wait_screen(menu_showing, "the menu after Escape")

        choose_by_mouse(game, 1, 505)
        game.wait_screen(playing, "a game by a click on its line")
        game.request_close()
        self.assert_clean_exit(game)

    def test_ways_out(self):
        def close(game):
            game.request_close()

        def pause(game):
            game.key("1")
            game.wait_screen(playing, "play")
            game.key("Escape")
            game.wait_screen(lambda i: dark_fraction(i, PAUSE_TEXT) > 0.05, "the pause")

        cases = [
            ("key 3", lambda game: game.key("3")),
            ("click on 3. Exit", lambda game: choose_by_mouse(game, 3, 610)),
            ("close request in the menu", close),
            ("close request in the rules",
             lambda game: (game.key("2"), game.wait_screen(rules_showing, "the rules"),
                           close(game))),
            ("close request in play",
             lambda game: (game.key("1"), game.wait_screen(playing, "play"), close(game))),
            ("close request in the pause", lambda game: (pause(game), close(game))),
        ]
        for name, way_out in cases:
            with self.subTest(name):
                game = self.start()
                way_out(game)
                self.assert_clean_exit(game)

    def test_a_lost_game(self):
        game = self.start()
        game.key("1")
        first = game.wait_screen(playing, "the first round")
        self.assertLess(dark_fraction(first, RECORD_LINE), 0.005, "a record before any loss")
        start = harness.wait_for(lambda: vexlo_position(game.shot()), what="Vexlo")
        self.assertAlmostEqual(start[0], 650, delta=30, msg="Vexlo starts at the middle")

        # Holding Right steers Vexlo to the right. Held for a second, Vexlo drifts on to the
        # right wall, however many frames a loaded machine fits into that second, and from
        # there no landing is possible: the balloon never comes near the wall in the landing
        # band. A short push could leave Vexlo on the balloon's path and win the round.
        game.key_down("Right")
        time.sleep(1.0)
        game.key_up("Right")
        moved = game.wait_screen(
            lambda i: (p := vexlo_position(i)) is not None and p[0] > start[0] + 60,
            "Vexlo to move right")
        self.assertGreater(vexlo_position(moved)[1], start[1], "Vexlo falls")

        # Escape lays the white veil over the sky with its line; any key lifts it.
        sky = mean_luminance(game.shot(), SKY_PATCH)
        game.key("Escape")
        veiled = game.wait_screen(lambda i: mean_luminance(i, SKY_PATCH) > sky + 12,
                                  "the pause veil")
        self.assertGreater(dark_fraction(veiled, PAUSE_TEXT), 0.05, "no pause text")
        harness.save_screenshot(veiled, "pause")
        game.key("space")
        game.wait_screen(lambda i: vexlo_position(i) is not None
                         and mean_luminance(i, SKY_PATCH) < sky + 6, "play to go on")

        # Unsteered, the round is lost when a cloud touches Vexlo or it falls off.
        try:
            hazards = game.wait_screen(
                lambda i: lost(i) or (gas_showing(i) and vexlo_position(i) is not None),
                "gas clouds in view")
            if not lost(hazards):
                harness.save_screenshot(hazards, "round")
        except AssertionError:
            pass  # a screenshot is nice to have, the test does not hang on it
        loss = game.wait_screen(lost, "the loss screen", deadline=60)
        harness.save_screenshot(loss, "lost")

        game.key("space")
        game.wait_screen(menu_showing, "the menu after the loss")
        game.key("1")
        hud = game.wait_screen(playing, "the second game")
        self.assertGreater(dark_fraction(hud, RECORD_LINE), 0.03, "no record line")
        game.request_close()
        self.assert_clean_exit(game)

    def test_landing_on_the_balloon(self):
        # About 12 frames of Right leave Vexlo drifting to x ~ 800, over the balloon's path
        # when it reaches the balloon's height. A gas cloud may get in the way; the test
        # does not depend on winning, only on the round's end being shown and left cleanly.
        game = self.start()
        for attempt in range(2):
            game.key("1")
            game.wait_screen(playing, "a round")
            game.key_down("Right")
            time.sleep(0.2)
            game.key_up("Right")
            end = game.wait_screen(message_showing, "the round's end", deadline=60)
            if not lost(end):
                harness.save_screenshot(end, "won")
                # The next round begins with its round line, and its faster clouds rise.
                game.key("space")
                round_two = game.wait_screen(lambda i: playing(i) and gas_showing(i),
                                             "round 2's clouds", deadline=60)
                harness.save_screenshot(round_two, "round2")
                break
            if attempt == 0:
                game.key("space")
                game.wait_screen(menu_showing, "the menu")
        game.request_close()
        self.assert_clean_exit(game)

    # A key that starts a game or the rules screen, taken in one batch with a close request
    # after it: the close request is honoured at once. Were it left behind, neither screen
    # would ever end by itself. The key and the close request share a batch in most runs,
    # not all, so each key is tried a few times.
    def test_a_key_and_a_close_request_in_one_flush(self):
        for key in ("1", "2"):
            for attempt in range(3):
                with self.subTest(key=key, attempt=attempt):
                    game = self.start()
                    try:
                        game.key_and_close(key)
                        self.assert_clean_exit(game)
                    finally:
                        game.stop()


class Sound(unittest.TestCase):
    def test_soundtrack_reaches_the_output(self):
        x = harness.XServer()
        self.addCleanup(x.close)
        work = tempfile.mkdtemp(prefix="plumadrift-sound-")
        self.addCleanup(shutil.rmtree, work)
        harness.copy_assets(work)
        output = os.path.join(work, "out.raw")
        game = harness.Game(x, work, env={"SDL_AUDIODRIVER": "disk",
                                          "SDL_DISKAUDIOFILE": output})
        self.addCleanup(game.stop)
        game.wait_window()

        def loudest():
            if not os.path.exists(output):
                return 0
            with open(output, "rb") as raw:
                data = raw.read()
            samples = struct.unpack(f"<{len(data) // 2}h", data[: len(data) // 2 * 2])
            return max((abs(s) for s in samples), default=0)

        harness.wait_for(lambda: loudest() > 1000, what="sound on the audio output")
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
