"""The game in a web page as a player meets it: the web zip unpacked and served by a plain
static server on this machine, opened in each of three engines (Chromium, Firefox, WebKit:
browser.py), one class of cases run in each. The page shows the Linux build's
menu; a round runs at 60 frames a second, also where the browser's frame rate has no limit
(as on a 144 Hz screen), and a paused one puts nothing on the canvas, as its frames show
nothing new; no burst of frames comes after a hidden tab; the picture fits any page and
density, and the pointer lands where it points; F11, Alt+Enter and the page's button go
fullscreen and back; a waiting screen acts on a key as it is pressed;
arrows, a touch held on either side and a gamepad's d-pad steer; Escape, a lost focus and a hidden tab pause;
the game's keys never scroll the page (made able to scroll) nor reach the browser; sound
runs from the first click or key, which also does what it does in the game; a start-up
failure shows its message in the page; the page asks nothing of any server but its own; and
in a frame of a game site's page of another origin, a click gives the game the keys and its
sound while the site's page stays still, fullscreen works where the frame allows it and its
button is hidden where not, and a policy withholding gamepads leaves the game playing.

Frame rates are counted from outside the game, at the canvas: the animation frames in which
the page put something on the canvas, over several seconds, by the page's own frame times
(tests/web/browser.py). The figures are printed; the windows they must fall in are the
pacer's behaviour, kept generous.

scripts/test-web.sh runs the module with PLUMADRIFT_WEB_ZIP, PLUMADRIFT_EXE,
PLUMADRIFT_XPROBE, PLUMADRIFT_SOURCE_DIR and PLUMADRIFT_SCREENSHOTS set.
"""

import contextlib
import functools
import json
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

import browser
import harness
from browser import Keys
from harness import dark_fraction, mean_luminance

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "program"))
import play_test  # noqa: E402
from displays_test import SAME_COLOURS  # noqa: E402
from play_test import (PAUSE_TEXT, SKY_PATCH, message_showing, playing,  # noqa: E402
                       vexlo_position)
from screens_test import hover_mark  # noqa: E402

# Over several seconds, so that a late frame or two moves the figure little.
PLAY_SECONDS = 3.0
PAUSE_SECONDS = 4.0
# The pacer's behaviour, not its figure (bench/bench_web.py measures that: 59.6 to 60.1): a
# pacer that followed the browser's frames would run at their rate, over 75 a second where
# it has no limit, and one that missed every other display frame at 30. A machine whose
# processor is taken away for tenths of a second now and then (a busy host of virtual
# machines) loses a few frames a second, and no more, since the pacer does not catch up.
PLAY_RATE = (50, 62)
# A paused round shows the same picture each frame, and a frame that shows nothing new puts
# nothing on the canvas: at most the veil's first frame or two while measured.
MOST_PAUSED_PUTS_A_SECOND = 1
# Where the frame-rate limit is off, the browser makes animation frames far faster than 60
# a second; below this the measure would not show that the pacer holds the game to 60.
UNLIMITED_TICKS = 75
# A second of play is 60 frames. Had the pacer caught up on the frames it missed while the
# tab was hidden (2 s of a paused round: 60), they would come on top, one in each of the
# browser's animation frames, which come far faster where its frame rate has no limit.
MOST_FRAMES_AFTER_HIDING = 66

OPTION_ROWS = {1: 505, 2: 555, 3: 605}  # the menu's lines, as the game draws them


def report(text):
    print(f"  {text}", file=sys.stderr, flush=True)


def paused(image):
    return dark_fraction(image, PAUSE_TEXT) > 0.05


def linux_menu():
    """The menu as the Linux build shows it under a private X server, from the checkout's
    assets and the same face."""
    x = harness.XServer()
    work = tempfile.mkdtemp(prefix="plumadrift-linux-")
    try:
        harness.copy_assets(work)
        game = harness.Game(x, work)
        try:
            game.wait_window()
            shot = game.wait_screen(play_test.menu_showing, "the Linux build's menu")
            game.request_close()
            game.wait_exit()
        finally:
            game.stop()
        return shot
    finally:
        x.close()
        shutil.rmtree(work)


# A gamepad the page can be given: headless Chromium has none, so the page's own gamepad
# interface is replaced by one whose single pad, of the browser's standard layout, the test
# plugs in and whose buttons it presses; each change moves its timestamp, as a real pad's
# does. Plugging in fires `gamepadconnected`, as the browser does at a pad's first press.
PAD = r"""
(() => {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: "Test pad (STANDARD GAMEPAD)", index: 0, connected: false,
               mapping: "standard", axes: [0, 0, 0, 0], buttons, timestamp: 0};
  navigator.getGamepads = () => [pad.connected ? pad : null];
  window.__testPad = {
    plug() {
      pad.connected = true;
      pad.timestamp = performance.now();
      const event = new Event("gamepadconnected");
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    press(button, down) {
      buttons[button].pressed = down;
      buttons[button].touched = down;
      buttons[button].value = down ? 1 : 0;
      pad.timestamp = performance.now();
    },
  };
})();
"""
# The standard layout's buttons.
PAD_A, PAD_START, PAD_DOWN, PAD_RIGHT = 0, 9, 13, 15

# The page's own style lets nothing scroll. This gives it more to show than any viewport
# holds and lets it scroll, as a page that holds the game among other things would: a key
# whose default action the page let through would scroll it.
SCROLLABLE = r"""
addEventListener("DOMContentLoaded", () => {
  const style = document.createElement("style");
  // The document's own scrolling, not the body's as a box of its own.
  style.textContent = "html { overflow: auto !important; height: auto !important }" +
      " body { overflow: visible !important; height: auto !important;" +
      " touch-action: auto !important; overscroll-behavior: auto !important }";
  document.head.append(style);
  const more = document.createElement("div");
  more.style.cssText = "width: 3000px; height: 3000px";
  document.body.append(more);
});
"""


def scroll_of(page):
    return page.js("return [window.scrollX, window.scrollY,"
                   "document.scrollingElement.scrollTop]")


def assert_scrolls(case, page):
    """The page can scroll: it scrolls when told to, and is put back."""
    moved = page.js("scrollTo(50, 200); const at = [scrollX, scrollY]; scrollTo(0, 0);"
                    "return at")
    case.assertEqual(moved, [50, 200], "the page cannot scroll, so no key could scroll it")
    case.assertEqual(scroll_of(page), [0, 0, 0])


def press_f11(page):
    page.keys(Keys.F11)


def press_alt_enter(page):
    page.key_down(Keys.ALT)
    page.keys(Keys.ENTER)
    page.key_up(Keys.ALT)


def click_fullscreen_button(page):
    # A click of the mouse, as a player's: the browser goes fullscreen only for one.
    page.click_element("#fullscreen")


# The three ways to switch fullscreen, with the page's event each is asked within.
FULLSCREEN_TOGGLES = (("F11", press_f11, "keydown"), ("Alt+Enter", press_alt_enter, "keydown"),
                      ("the button", click_fullscreen_button, "click"))


class Page(browser.PageTestCase):
    """The page's cases, run in each engine by the classes at the end of the module. Where an
    engine's driver cannot do what a case needs, its browser skips that case and says why
    (browser.py): WebKit's WebDriver on GTK has no touch, no device scale and no switch
    lifting the frame-rate limit."""

    def start_round(self, page):
        page.keys("1")
        return page.wait_canvas(lambda i: playing(i) and vexlo_position(i) is not None,
                                "round 1 and Vexlo")

    def test_the_menu_matches_the_linux_builds(self):
        reference = linux_menu()
        page = self.open_game()
        self.assertEqual(page.canvas_size(), (harness.WIDTH, harness.HEIGHT))
        # What the player sees: the page shows the canvas at its own size in a viewport of
        # that size, pixel for pixel.
        shown = page.shown()
        browser.save_screenshot(shown, "menu")
        difference = harness.picture_difference(shown, reference)
        report(f"menu against the Linux build's: mean difference {difference:.2f}")
        self.assertLess(difference, SAME_COLOURS)
        self.assertEqual(page.title(), harness.CAPTION)
        # The game's icon is the page's icon, served from the page's own folder.
        icon = page.js("const l = document.querySelector('link[rel~=icon]');"
                       "return l ? l.href : null")
        self.assertTrue(icon and icon.startswith(self.server.origin + "/"), icon)

    def count_play(self, page, seconds, **when):
        """Frames put on the canvas per second in play over the next `seconds`, and the
        browser's animation frames per second. Round 1's clouds rise at 2 pixels a frame from
        960 or lower while Vexlo falls at 1, so one may meet it after 5 s of play, and a page
        that answers slowly spends seconds of play between the measures. So play is counted up
        to its last frame, which is the loss screen's where the round ended meanwhile."""
        play, ticks = page.frames_per_second(seconds, to_last_frame=True, **when)
        if message_showing(page.canvas()):
            report(f"the round ended after {page.counted_seconds:.1f} s of the measure")
            self.assertGreater(page.counted_seconds, 1.0, "the round ended too soon to count")
        return play, ticks

    def test_play_at_60_and_a_pause_at_30(self):
        for name, flags in (("frame rate limited", ()),
                            ("no frame-rate limit", browser.UNTHROTTLED)):
            with self.subTest(name):
                page = self.open_game(*flags)
                self.start_round(page)
                play, ticks = self.count_play(page, PLAY_SECONDS)
                gaps = frame_gaps(page, PLAY_SECONDS)
                report(f"{name}: play {play:.1f} frames/s, browser {ticks:.0f} animation "
                       f"frames/s, gaps between frames {min(gaps):.1f} to {max(gaps):.1f} ms")
                if flags:
                    self.assertGreater(ticks, UNLIMITED_TICKS, "the browser's limit held")
                assert_play_rate(self, play, ticks, "in play")
                page.keys(Keys.ESCAPE)
                page.wait_canvas(paused, "the pause")
                # Paused at 30 frames a second (the pacer's schedule is tested in-process), each
                # the picture before: none reaches the canvas.
                pause, _ = page.frames_per_second(PAUSE_SECONDS)
                report(f"{name}: pause {pause:.2f} frames/s put on the canvas")
                self.assertLessEqual(pause, MOST_PAUSED_PUTS_A_SECOND, "paused frames were put")
                # Counted from the round's first frame after the key, with no wait for the
                # canvas between.
                page.keys(Keys.SPACE)
                given = ticks
                play, _ = self.count_play(page, PLAY_SECONDS, from_first_frame=True)
                report(f"{name}: played on at {play:.1f} frames/s")
                assert_play_rate(self, play, given, "played on")

    def test_no_burst_of_frames_after_a_hidden_tab(self):
        # Where animation frames come as fast as the page takes them, a pacer that caught up
        # on the frames it missed while hidden would run them back to back. The round the
        # hidden tab paused is resumed at once, so that such frames would reach the canvas.
        page = self.open_game(*browser.UNTHROTTLED)
        self.start_round(page)
        page.js("window.__plumadriftProbe.count(true)")
        hide_and_show(page, 2.0)
        back = page.js("return document.timeline.currentTime")
        page.keys(Keys.SPACE)
        time.sleep(1.5)
        frames = [t for t in page.frame_times() if back <= t < back + 1000]
        ticks = [t for t in page.probe("ticks") if back <= t < back + 1000]
        report(f"the second after the hidden tab: {len(frames)} frames, the browser's "
               f"animation frames {len(ticks)}")
        self.assertGreater(len(ticks), MOST_FRAMES_AFTER_HIDING,
                           "the browser's animation frames came too slowly to show a burst")
        self.assertLessEqual(len(frames), MOST_FRAMES_AFTER_HIDING)
        page.wait_canvas(lambda i: not paused(i) and playing(i), "play to go on")

    def test_steering(self):
        def arrow(page, side):
            return (lambda: page.key_down(side_key[side]), lambda: page.key_up(side_key[side]))

        def touch(page, side):
            point = (160 if side == "left" else 1120, 480)
            return (lambda: page.touch("touchStart", [point]), lambda: page.touch("touchEnd"))

        side_key = {"left": Keys.ARROW_LEFT, "right": Keys.ARROW_RIGHT}
        for name, hold, touch_screen in (("arrows", arrow, False), ("touch", touch, True)):
            with self.subTest(name):
                page = self.open_game(touch=touch_screen)
                if touch_screen:
                    # A tap on "1. Play" plays, as a click does.
                    page.tap(640, OPTION_ROWS[1])
                    page.wait_canvas(playing, "round 1 by a tap on its line")
                    start = page.wait_canvas(lambda i: vexlo_position(i) is not None, "Vexlo")
                else:
                    start = self.start_round(page)
                x = vexlo_position(start)[0]
                for side, sign in (("right", 1), ("left", -1)):
                    press, release = hold(page, side)
                    press()
                    time.sleep(0.4 if side == "right" else 0.8)
                    release()
                    moved = page.wait_canvas(
                        lambda i: (p := vexlo_position(i)) is not None
                        and sign * (p[0] - x) > 40, f"Vexlo to move {side} by {name}")
                    x = vexlo_position(moved)[0]
                browser.save_screenshot(moved, f"steered-{name}")

    def test_pausing(self):
        def escape(page):
            page.keys(Keys.ESCAPE)

        def blur(page):
            # What the browser sends the page when another window takes the focus.
            page.js("window.dispatchEvent(new FocusEvent('blur'))")

        def hidden_tab(page):
            hide_and_show(page, 1.0)

        def button(page):
            # With no keyboard: the page's own button does what Escape does.
            page.tap_element("#escape")

        cases = (
            # (case, how the round is paused, how it resumes, on a touch screen)
            ("Escape", escape, lambda page: page.keys(Keys.SPACE), False),
            ("a lost focus", blur, lambda page: page.keys(Keys.SPACE), False),
            ("another tab in front", hidden_tab, lambda page: page.keys(Keys.SPACE), False),
            ("the page's pause button, by touch", button, button, True),
        )
        for name, pause, resume, touch_screen in cases:
            with self.subTest(name):
                page = self.open_game(touch=touch_screen)
                self.start_round(page)
                sky = mean_luminance(page.canvas(), SKY_PATCH)
                pause(page)
                veiled = page.wait_canvas(
                    lambda i: paused(i) and mean_luminance(i, SKY_PATCH) > sky + 12,
                    f"the pause veil after {name}")
                # Paused, Vexlo stays where it is.
                held = vexlo_position(veiled)
                time.sleep(0.5)
                self.assertEqual(vexlo_position(page.canvas()), held)
                browser.save_screenshot(veiled, "pause")
                resume(page)
                page.wait_canvas(lambda i: not paused(i) and playing(i), "play to go on")

    def test_a_gamepad_plays(self):
        page = self.browser()
        page.add_init_script(PAD)
        page.open(self.server.origin + "/index.html")
        page.wait_canvas(harness.menu_showing, "the main menu on the canvas")
        page.js("__testPad.plug()")

        def press(button, seconds=0.2):
            page.js("__testPad.press(arguments[0], true)", button)
            time.sleep(seconds)
            page.js("__testPad.press(arguments[0], false)", button)
            time.sleep(0.2)

        # Down marks "1. Play", A plays it.
        press(PAD_DOWN)
        press(PAD_A)
        start = page.wait_canvas(lambda i: playing(i) and vexlo_position(i) is not None,
                                 "round 1 by the pad")
        x = vexlo_position(start)[0]
        press(PAD_RIGHT, 0.5)
        page.wait_canvas(lambda i: (p := vexlo_position(i)) is not None and p[0] - x > 40,
                         "Vexlo to move right by the pad's d-pad")
        press(PAD_START)
        page.wait_canvas(paused, "the pause by the pad's Start")
        press(PAD_START)
        page.wait_canvas(lambda i: not paused(i) and playing(i), "play to go on by Start")
        page.raise_page_errors()

    def test_the_picture_fits_the_page_and_the_pointer_lands_where_it_points(self):
        # (case, page width and height in CSS pixels, device pixels to a CSS pixel, where
        # the canvas must stand: left, top, width, height in CSS pixels, sharp blocks)
        cases = (
            ("the game's own size", 1280, 960, 1, (0, 0, 1280, 960), True),
            ("a wide page", 1600, 900, 1, (200, 0, 1200, 900), False),
            ("a tall narrow page", 800, 1000, 1, (0, 200, 800, 600), False),
            ("twice the game on a screen of double density", 1280, 960, 2,
             (0, 0, 1280, 960), True),
            # 1500x1200 device pixels: a 1500x1125 picture, 37 device pixels from the top.
            ("a screen of density 1.5", 1000, 800, 1.5, (0, 37 / 1.5, 1000, 750), False),
        )
        for name, width, height, scale, place, whole in cases:
            with self.subTest(name):
                page = self.open_game(width=width, height=height, scale=scale)
                # The page lays out in 64ths of a CSS pixel.
                for got, expected in zip(page.canvas_rect(), place):
                    self.assertAlmostEqual(got, expected, delta=1 / 64,
                                           msg=f"{page.canvas_rect()} against {place}")
                rendering = page.js("return getComputedStyle(document.querySelector('canvas'))"
                                    ".imageRendering")
                self.assertEqual(rendering, "pixelated" if whole else "auto")
                # The pointer over each line of the menu marks that line, with one move.
                for option, row in OPTION_ROWS.items():
                    page.mouse("mouseMoved", 640, row)
                    page.wait_canvas(lambda i: dark_fraction(i, hover_mark(option)) > 0.2,
                                     f"the mark beside line {option}", deadline=10)

    def test_fullscreen_by_f11_alt_enter_and_the_pages_button(self):
        for name, toggle, _ in FULLSCREEN_TOGGLES:
            with self.subTest(name):
                page = self.open_game(width=1600, height=900)
                self.start_round(page)
                toggle(page)
                harness.wait_for(lambda: page.js("return document.fullscreenElement?.id"),
                                 what=f"fullscreen by {name}")
                self.assertEqual(page.js("return document.fullscreenElement.id"), "game")
                # The round plays on, fullscreen, the canvas still the game's size.
                self.assertEqual(page.canvas_size(), (1280, 960))
                page.wait_canvas(playing, "play in fullscreen")
                toggle(page)
                harness.wait_for(lambda: not page.js("return !!document.fullscreenElement"),
                                 what=f"fullscreen left by {name}")
                self.assertFalse(paused(page.canvas()), "the toggle paused the round")

    def test_a_waiting_screen_acts_on_an_event_as_it_comes(self):
        # A key pressed and held: the menu plays at the press, not at the release.
        page = self.open_game()
        page.key_down("1")
        page.wait_canvas(playing, "round 1 while 1 is held", deadline=10)
        page.key_up("1")

    def test_the_games_keys_stay_in_the_game(self):
        # The page's own style lets nothing scroll, so the page is given more to show than
        # its viewport holds and a style letting it scroll: a key whose default action the
        # page let through would scroll it.
        page = self.browser(width=800, height=500)
        page.add_init_script(SCROLLABLE)
        page.open(self.server.origin + "/index.html")
        page.wait_canvas(harness.menu_showing, "the main menu on the canvas")
        assert_scrolls(self, page)
        keys = [Keys.ARROW_DOWN, Keys.SPACE, Keys.ARROW_RIGHT, Keys.PAGE_DOWN, Keys.END,
                Keys.F11, Keys.ARROW_UP, Keys.ARROW_LEFT]
        game_keys = {"ArrowDown", " ", "ArrowRight", "F11", "ArrowUp", "ArrowLeft",
                     "Escape", "1"}
        fullscreen = False

        def press(*names):
            nonlocal fullscreen
            for name in names:
                page.keys(name)
                if name == Keys.F11:
                    # Each F11 goes fullscreen or back, on the menu as in play.
                    fullscreen = not fullscreen
                    harness.wait_for(
                        lambda: page.js("return !!document.fullscreenElement") == fullscreen,
                        what=f"F11 to {'enter' if fullscreen else 'leave'} fullscreen")

        press(*keys)
        self.start_round(page)
        press(*keys, Keys.ESCAPE)
        page.wait_canvas(paused, "the pause")
        press(Keys.SPACE)
        time.sleep(0.3)
        self.assertEqual(scroll_of(page), [0, 0, 0], "the page scrolled")
        seen = page.probe("keys")
        let_through = sorted({key for key, prevented in seen
                              if key in game_keys and not prevented})
        self.assertEqual(let_through, [], "keys that went on to the browser")

    def test_sound_runs_from_the_first_click_or_key(self):
        def click_play(page):
            page.mouse("mouseMoved", 640, OPTION_ROWS[1])
            page.wait_canvas(lambda i: dark_fraction(i, play_test.hover_mark(1)) > 0.3,
                             "the mark beside 1. Play")
            page.click(640, OPTION_ROWS[1])

        for name, first in (("a click on 1. Play", click_play),
                            ("key 1", lambda page: page.keys("1"))):
            with self.subTest(name):
                page = self.open_game()
                assert_silent_until_input(self, page)
                first(page)
                # The first input also does what it does in the game.
                page.wait_canvas(playing, f"round 1 after {name}")
                running = browser.wait_for(
                    lambda: "running" in page.js(
                        "return window.__plumadriftProbe.contexts.map(c => c.state)"),
                    what="an audio context running")
                self.assertTrue(running)

    def test_nothing_is_asked_of_another_server(self):
        page = self.open_game()
        self.start_round(page)
        urls = page.requested_urls()
        self.assertTrue(urls, "no requests seen")
        outside = [u for u in urls if not u.startswith(self.server.origin + "/")
                   and not u.startswith(("data:", "blob:"))]
        self.assertEqual(outside, [])
        asked = {path.split("?")[0] for path in self.server.requests}
        self.assertTrue(any(p.endswith(".wasm") for p in asked), asked)

    def test_the_games_pace_whatever_animation_frames_the_browser_gives(self):
        # Vexlo falls a pixel each frame of play, so its fall per second of the page's time is
        # the game's own pace, 60 a second. The browser's animation frames are thinned to one
        # in two (a phone saving power: 30 a second) and five in six (a 50 Hz screen: 50), or
        # come without a limit (a 144 Hz screen and beyond): the pace is about the one with
        # the browser's own 60, and never above the design's.
        paces = {}
        given = {}
        for name, keep, flags in (("60 a second", None, ()),
                                  ("30 a second", (1, 0), ()),
                                  ("50 a second", (1, 1, 1, 1, 1, 0), ()),
                                  ("no frame-rate limit", None, browser.UNTHROTTLED)):
            with self.subTest(name):
                if keep and given.get("60 a second", 60) < PLAY_RATE[0]:
                    # Thinned, such a browser's frames would be far fewer than 30 or 50.
                    self.skipTest(f"the browser gives {given['60 a second']:.0f} animation "
                                  "frames a second here, not 60 to thin")
                page = self.open_game(*flags)
                if keep:
                    page.js(THIN_ANIMATION_FRAMES, list(keep))
                self.start_round(page)
                pace, ticks, span = fall_per_second(page, FALL_SECONDS)
                paces[name] = pace
                given[name] = ticks
                report(f"{name}: Vexlo falls {pace:.1f} pixels/s over {span:.1f} s, the page "
                       f"given {ticks:.1f} animation frames/s")
                if keep:
                    share = sum(keep) / len(keep)
                    self.assertLess(ticks, 60 * share + 3, "the thinning held")
                    # Frames of the game's per animation frame given: a pacer that follows the
                    # browser's frames sends one; the design's rate, 2 at 30 and 1.2 at 50. This
                    # holds also where a busy machine makes the browser's frames fewer still.
                    self.assertGreater(pace / ticks, 1 + (1 / share - 1) / 2,
                                       "frames of the game's per animation frame")
                elif flags:
                    self.assertGreater(ticks, UNLIMITED_TICKS, "the browser's limit held")
                else:
                    self.assertTrue(PLAY_RATE[0] <= pace <= PLAY_RATE[1], f"{pace:.1f} a second")
                self.assertLessEqual(pace, MOST_PACE)
        for name, pace in paces.items():
            if "60 a second" in paces and name != "60 a second":
                with self.subTest(name, against="60 a second"):
                    self.assertGreaterEqual(pace / paces["60 a second"], LEAST_PACE_SHARE)

class Failures:
    """A start-up that cannot go on says why in the page, not on a blank one. Mixed into a
    unittest.TestCase with the `engine` to run in."""

    engine = "chromium"

    def test_a_failure_shows_its_message_in_the_page(self):
        temp = tempfile.mkdtemp(prefix="plumadrift-web-failing-")
        self.addCleanup(shutil.rmtree, temp)
        folder = browser.unpack(temp)
        data = [n for n in os.listdir(folder) if n.endswith(".data")]
        self.assertEqual(len(data), 1, os.listdir(folder))
        no_webassembly = "delete window.WebAssembly;"
        cases = (
            # (case, file left out, script run before the page's own, words of the message)
            ("a missing data file", data[0], None, [data[0]]),
            ("no WebAssembly", None, no_webassembly, ["WebAssembly"]),
        )
        for name, missing, script, words in cases:
            with self.subTest(name):
                copy = os.path.join(temp, name.replace(" ", "-"))
                shutil.copytree(folder, copy)
                if missing:
                    os.remove(os.path.join(copy, missing))
                server = browser.Server(copy)
                self.addCleanup(server.close)
                page = browser.ENGINES[self.engine]()
                self.addCleanup(page.close)
                if script:
                    page.add_init_script(script)
                page.open(server.origin + "/index.html")
                text = browser.wait_for(
                    lambda: (t := page.page_text()) and all(w in t for w in words) and t,
                    deadline=browser.DEADLINE, what=f"the page's message for {name}")
                report(f"{name}: {text.strip()!r}")
                self.assertTrue(page.screenshot().getbbox())


# A game site's page, of another origin than the game's, that shows the game in a frame
# among the rest of the site, which makes it scroll.
HOST_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>A game site</title></head>
<body style="margin: 0; background: #dde">
<p style="margin: 0; height: 40px">Games</p>
<iframe src="{src}" width="960" height="720" style="border: 0; display: block" {allow}></iframe>
<div style="width: 3000px; height: 3000px">More games</div>
</body></html>
"""
GAME_FAILED = "could not be loaded"


class Frame(browser.PageTestCase):
    """The zip's page in a frame of a game site's page of another origin (127.0.0.2 against
    the game's 127.0.0.1), as game sites show uploaded games. Mixed into a unittest.TestCase
    with the `engine` to run in."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.site = tempfile.mkdtemp(prefix="plumadrift-site-")
        cls.host = browser.Server(cls.site, address="127.0.0.2")
        # The game's page served with a policy that withholds gamepads from it.
        cls.no_pads = browser.Server(cls.folder, headers={"Permissions-Policy": "gamepad=()"})
        cls.pages = 0

    @classmethod
    def tearDownClass(cls):
        cls.no_pads.close()
        cls.host.close()
        shutil.rmtree(cls.site)
        super().tearDownClass()

    def host_page(self, game, allow=""):
        """The site's address of a page showing the game served at `game` in a frame; `allow`
        is the frame's allow attribute."""
        type(self).pages += 1
        name = f"site-{self.pages}.html"
        with open(os.path.join(self.site, name), "w", encoding="utf-8") as page:
            page.write(HOST_PAGE.format(src=game + "/index.html",
                                        allow=f'allow="{allow}"' if allow else ""))
        return f"{self.host.origin}/{name}"

    def open_site(self, game, allow=""):
        """A browser with the site's page open and the game's menu in its frame; scripts run
        in the frame's document from then on (page.top() for the site's)."""
        page = self.browser()
        page.open(self.host_page(game.origin, allow))
        frame = page.in_frame(game.origin)
        frame.__enter__()
        self.addCleanup(frame.__exit__, None, None, None)

        def menu_or_failure():
            text = page.page_text()
            if GAME_FAILED in text:
                return text
            image = page.canvas()
            return image is not None and harness.menu_showing(image) and "menu"

        shown = browser.wait_for(menu_or_failure, deadline=browser.DEADLINE,
                                 what="the game's menu in the frame")
        self.assertEqual(shown, "menu", "the game failed in the frame")
        page.raise_page_errors()
        return page

    def test_a_click_gives_the_game_the_keys_and_sound_and_the_site_stays_still(self):
        page = self.open_site(self.server)
        with page.top():
            assert_scrolls(self, page)
        assert_silent_until_input(self, page)
        # A click into the frame, below the menu's lines, where it chooses nothing.
        page.click(640, 900)
        page.keys(Keys.ARROW_DOWN, Keys.SPACE, Keys.PAGE_DOWN, Keys.END, "1")
        start = page.wait_canvas(lambda i: playing(i) and vexlo_position(i) is not None,
                                 "round 1 by key 1 in the frame")
        x = vexlo_position(start)[0]
        page.key_down(Keys.ARROW_RIGHT)
        time.sleep(0.4)
        page.key_up(Keys.ARROW_RIGHT)
        page.wait_canvas(lambda i: (p := vexlo_position(i)) is not None and p[0] - x > 40,
                         "Vexlo to move right by the arrow in the frame")
        page.keys(Keys.ARROW_DOWN, Keys.SPACE, Keys.PAGE_DOWN, Keys.ESCAPE)
        page.wait_canvas(paused, "the pause by Escape in the frame")
        page.keys(Keys.SPACE)
        page.wait_canvas(lambda i: not paused(i) and playing(i), "play to go on")
        browser.wait_for(lambda: "running" in page.js(
            "return window.__plumadriftProbe.contexts.map(c => c.state)"),
            what="the game's sound running after the click")
        with page.top():
            self.assertEqual(scroll_of(page), [0, 0, 0], "the site's page scrolled")
            self.assertEqual(page.probe("keys"), [], "keys that reached the site's page")

    def test_fullscreen_where_the_frame_allows_it(self):
        def button(page):
            # As a player clicks it: once the page has settled where fullscreen put it (Firefox
            # moves the frame a while after its document went fullscreen).
            harness.wait_steady(lambda: page.element_center("#fullscreen"), 0.2,
                                "the Fullscreen button to settle")
            click_fullscreen_button(page)

        for name, toggle in (("F11", press_f11), ("the button", button)):
            with self.subTest(f"{name}, allowed"):
                page = self.open_site(self.server, allow="fullscreen")
                self.assertFalse(page.js("return document.getElementById('fullscreen')"
                                         ".hidden"), "the Fullscreen button is hidden")
                page.keys("1")
                page.wait_canvas(playing, "round 1 in the frame")
                for entered in (True, False):
                    toggle(page)
                    harness.wait_for(
                        lambda: page.js("return document.fullscreenElement?.id || null")
                        == ("game" if entered else None),
                        what=f"{name} to {'enter' if entered else 'leave'} fullscreen")
                page.wait_canvas(lambda i: not paused(i) and playing(i), "play in the frame")
        with self.subTest("not allowed"):
            page = self.open_site(self.server)
            self.assertTrue(page.js("return document.getElementById('fullscreen').hidden"),
                            "a Fullscreen button that cannot work is shown")
            page.click(640, 900)
            page.keys("1")
            page.wait_canvas(playing, "round 1 in the frame")
            page.keys(Keys.F11)
            time.sleep(0.5)
            self.assertFalse(page.js("return !!document.fullscreenElement"))
            page.wait_canvas(lambda i: not paused(i) and playing(i), "play in the frame")
            page.raise_page_errors()

    def test_a_policy_withholding_gamepads(self):
        # The game's page is served with `Permissions-Policy: gamepad=()`: it plays without.
        page = self.open_site(self.no_pads)
        page.click(640, 900)
        page.keys("1")
        page.wait_canvas(lambda i: playing(i) and vexlo_position(i) is not None,
                         "round 1 without gamepads")
        page.keys(Keys.ESCAPE)
        page.wait_canvas(paused, "the pause without gamepads")
        page.raise_page_errors()


def assert_play_rate(case, play, ticks, what):
    """Play puts the design's 60 frames a second on the canvas, or, where the browser gives
    fewer animation frames than that (WebKit compositing in software here gives some 35, a
    page moving a square no more), one with each of them: a page's picture changes only with
    the browser's frames. The game's own pace stays 60 steps a second either way (the pace
    test)."""
    if ticks >= PLAY_RATE[0]:
        case.assertTrue(PLAY_RATE[0] <= play <= PLAY_RATE[1], f"{play:.1f} {what}")
    else:
        report(f"the browser gives only {ticks:.1f} animation frames a second here")
        case.assertGreaterEqual(play, ticks - 2, f"{play:.1f} {what}, {ticks:.1f} given")


def assert_silent_until_input(case, page):
    """Before any input the page's sound does not run, where the browser keeps a page's sound
    from running until then. Where it lets any page's sound run from the start (Firefox's
    profile as puppeteer makes it does, whatever its autoplay settings say), the page's sound
    may run too: a context of the test's own, made in the page, shows which it is."""
    states = page.js("return window.__plumadriftProbe.contexts.map(c => c.state)")
    if "running" not in states:
        return
    page.js("window.__testOwnSound = new AudioContext()")
    time.sleep(0.5)
    own = page.js("const c = window.__testOwnSound; const s = c.state; c.close(); return s")
    case.assertEqual(own, "running", "sound before any input, which the browser keeps from a "
                     "page of its own")
    print(f"  {case.engine} lets a page's sound run before any input", file=sys.stderr)


def hide_and_show(page, seconds):
    """Another tab comes to the front for `seconds` (the page loses the focus and is
    hidden), then the page's tab again."""
    page.hide_and_show(seconds)


def frame_gaps(page, seconds):
    """The gaps between the frames put on the canvas over the last `seconds`, in ms."""
    times = page.frame_times()
    recent = [t for t in times if t > times[-1] - seconds * 1000]
    return [b - a for a, b in zip(recent, recent[1:])]


# The game's pace measured over this long: the first clouds may meet Vexlo after 5 s of play.
FALL_SECONDS = 3.0
# The pacer's behaviour, not its figure (0.97 and more is the goal, measured and written in
# the bench notes): against the pace where the browser gives its own 60 animation frames a
# second, the least share where it gives another count. A pacer that sent one frame with each
# animation frame would run at 0.5 of it with 30 a second and 0.83 with 50.
LEAST_PACE_SHARE = 0.92
# The most pixels a second Vexlo may fall: the design's 60, with the measure's spread. A
# pacer that caught up in bursts, or followed the browser's frames where they come faster,
# would go above it.
MOST_PACE = 62.0

# The page's animation frames thinned to those of a slower display: of each run of the real
# frames as long as the pattern, those marked 1 run the callbacks asked for before them, the
# others pass them on to the next. Put over the page's requestAnimationFrame, which the game's
# pacer looks up each time it asks for a frame.
THIN_ANIMATION_FRAMES = r"""
const keep = arguments[0];
const real = window.requestAnimationFrame.bind(window);
let waiting = [], next = 1, frame = 0;
const run = (time) => {
  real(run);
  if (!keep[frame++ % keep.length]) return;
  const due = waiting;
  waiting = [];
  for (const [, callback] of due) callback(time);
};
real(run);
window.requestAnimationFrame = (callback) => { waiting.push([next, callback]); return next++; };
window.cancelAnimationFrame = (id) => { waiting = waiting.filter(([i]) => i !== id); };
"""

# Vexlo's height on the canvas ten times a second, with the page's time of each reading: the
# centre of its orange pixels (harness.is_orange) in a band down the middle of the sky, read
# by a timer, which runs between two of the game's frames and so sees the last one it drew.
# Beside it, the animation frames the page is given (through its requestAnimationFrame, thinned
# or not).
FALL_SAMPLER = r"""
const canvas = document.querySelector("canvas");
const context = canvas.getContext("2d");
const samples = window.__fallSamples = {heights: [], frames: []};
const count = (time) => {
  if (samples.stopped) return;
  samples.frames.push(time);
  requestAnimationFrame(count);
};
requestAnimationFrame(count);
samples.timer = setInterval(() => {
  const now = performance.now();
  const data = context.getImageData(440, 0, 400, 800).data;
  let sum = 0, found = 0;
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] > 200 && data[i + 1] > 80 && data[i + 1] < 190 && data[i + 2] < 90) {
      sum += Math.floor(i / 4 / 400);
      found++;
    }
  }
  samples.heights.push([now, found >= 5 ? sum / found : null]);
}, 100);
"""


def fall_per_second(page, seconds):
    """Vexlo's fall in pixels per second of the page's time over the next `seconds`, fitted
    to its heights read ten times a second up to the end of the round if it ends meanwhile,
    the page's animation frames per second, and the time it was measured over."""
    page.js(FALL_SAMPLER)
    time.sleep(seconds)
    samples = page.js("const s = window.__fallSamples; s.stopped = true;"
                      "clearInterval(s.timer); return s")
    heights = []
    for t, y in samples["heights"]:
        if y is None:
            break
        heights.append((t / 1000, y))
    if len(heights) < 2 or heights[-1][0] - heights[0][0] < seconds * 0.6:
        raise AssertionError(f"Vexlo was seen too briefly to measure: {heights}")
    mean_t = sum(t for t, _ in heights) / len(heights)
    mean_y = sum(y for _, y in heights) / len(heights)
    slope = (sum((t - mean_t) * (y - mean_y) for t, y in heights)
             / sum((t - mean_t) ** 2 for t, _ in heights))
    frames = samples["frames"]
    span = heights[-1][0] - heights[0][0]
    ticks = (len(frames) - 1) / ((frames[-1] - frames[0]) / 1000) if len(frames) > 1 else 0.0
    return slope, ticks, span


# The page as phones, hosts' frames and caches meet it.

# Every audio context the page makes, with a state the test can force as a browser sets it
# ("suspended" before the first gesture or by the system, "interrupted" by WebKit after a lock
# or a call), which a call of resume() clears.
AUDIO_STATES = r"""
(() => {
  const Base = window.AudioContext;
  window.__testAudio = {contexts: []};
  window.AudioContext = class extends Base {
    constructor(...args) { super(...args); this.forced = null; __testAudio.contexts.push(this); }
    get state() { return this.forced || super.state; }
    resume() { this.forced = null; return super.resume(); }
  };
})();
"""

# Each request for fullscreen or to leave it, with the type of the event being handled when
# it was asked (none from a frame or a timer).
FULLSCREEN_CALLS = r"""
(() => {
  window.__fullscreenCalls = [];
  const record = (what, original) => function (...args) {
    __fullscreenCalls.push([what, window.event ? window.event.type : null]);
    return original.apply(this, args);
  };
  for (const [prototype, name, what] of [[Element.prototype, "requestFullscreen", "enter"],
                                         [Element.prototype, "webkitRequestFullscreen", "enter"],
                                         [Document.prototype, "exitFullscreen", "leave"],
                                         [Document.prototype, "webkitExitFullscreen", "leave"]]) {
    if (prototype[name]) prototype[name] = record(what, prototype[name]);
  }
})();
"""


class GamepadsWithheld(browser._Handler):
    """Serves as a host whose permissions policy withholds gamepads from the game's page."""

    def end_headers(self):
        self.send_header("Permissions-Policy", "gamepad=()")
        super().end_headers()


class NoReasons(browser._Handler):
    """Answers as a server speaking HTTP/2 does: a status with no reason after it."""

    def send_response(self, code, message=None):
        super().send_response(code, "")


def serve(folder, handler):
    """The tests' static server of `folder` answering through another handler of its kind."""
    server = browser.Server(folder)
    server.httpd.RequestHandlerClass = functools.partial(handler, directory=folder)
    return server


def host_page(folder, game_url, allow=""):
    """A page of another origin's (served from `folder`) that shows the game in a frame over
    the whole of it, as game sites do; returns its file name."""
    with open(os.path.join(folder, "host.html"), "w", encoding="utf-8") as page:
        page.write("<!doctype html><title>A game site</title>"
                   "<style>body { margin: 0 } iframe { position: fixed; left: 0; top: 0;"
                   " width: 100%; height: 100%; border: 0 }</style>"
                   f'<iframe src="{game_url}" allow="{allow}"></iframe>')
    return "host.html"


class Phones(browser.PageTestCase):
    """The page as phones and hosts' frames meet it, in each engine (the classes at the end of
    the module)."""

    def test_sound_comes_back_after_each_stop(self):
        # Where the driver has no touch (WebKit's), the keys' and clicks' rows still run and
        # only the taps' skip.
        try:
            page = self.browser(touch=True)
        except unittest.SkipTest:
            page = self.browser()
        page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": AUDIO_STATES})
        page.open(self.server.origin + "/index.html")
        page.wait_canvas(harness.menu_showing, "the main menu on the canvas")

        def key(page):
            page.keys(Keys.ARROW_DOWN)

        def click(page):
            page.click(640, 120)  # the sky above the menu: nothing in the game

        def tap(page):
            page.tap(640, 120)

        def states():
            return page.js("return __testAudio.contexts.map(c => c.state)")

        # The first key, click and tap start the sound; the runtime's own listeners, each
        # for its first event only, are spent then. (A driver with no touch has no taps.)
        for first in (key, click, tap):
            try:
                first(page)
            except unittest.SkipTest:
                pass
        browser.wait_for(lambda: states() and all(s == "running" for s in states()),
                         what="sound running after the first gestures")
        cases = (
            # (the state the system leaves it in, the gesture that follows)
            ("suspended", key), ("interrupted", key), ("interrupted", click),
            ("suspended", tap), ("interrupted", tap), ("interrupted", key),
        )
        for state, gesture in cases:
            with self.subTest(state=state, gesture=gesture.__name__):
                page.js("__testAudio.contexts.forEach(c => c.forced = arguments[0])", state)
                self.assertEqual(set(states()), {state})
                gesture(page)
                browser.wait_for(lambda: all(s == "running" for s in states()), deadline=10,
                                 what=f"sound back from {state} after a {gesture.__name__}")

    def test_fullscreen_is_asked_within_the_keys_or_clicks_own_event(self):
        def fullscreen(page):
            return page.js("return !!document.fullscreenElement")

        for name, toggle, event in FULLSCREEN_TOGGLES:
            with self.subTest(name):
                page = self.browser(width=1600, height=900)
                page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": FULLSCREEN_CALLS})
                page.open(self.server.origin + "/index.html")
                page.wait_canvas(harness.menu_showing, "the main menu on the canvas")
                page.keys("1")
                page.wait_canvas(playing, "round 1")
                toggle(page)
                browser.wait_for(lambda: fullscreen(page), what=f"fullscreen by {name}")
                # The game's frames that follow the key ask nothing more, nor undo it.
                time.sleep(0.5)
                self.assertTrue(fullscreen(page), f"fullscreen undone after {name}")
                toggle(page)
                browser.wait_for(lambda: not fullscreen(page), what=f"fullscreen left by {name}")
                time.sleep(0.5)
                self.assertFalse(fullscreen(page), f"fullscreen again after {name}")
                self.assertEqual(page.js("return __fullscreenCalls"),
                                 [["enter", event], ["leave", event]])

    def test_the_game_plays_where_the_host_withholds_gamepads(self):
        server = serve(self.folder, GamepadsWithheld)
        self.addCleanup(server.close)
        host = tempfile.mkdtemp(prefix="plumadrift-host-")
        self.addCleanup(shutil.rmtree, host)
        host_server = browser.Server(host)
        self.addCleanup(host_server.close)
        framed = host_server.origin + "/" + host_page(host, server.origin + "/index.html",
                                                      allow="fullscreen")
        for name, address in (("on its own", server.origin + "/index.html"),
                              ("in another origin's frame", framed)):
            with self.subTest(name):
                page = self.browser()
                page.open(address)
                with (page.in_frame(server.origin) if address == framed
                      else contextlib.nullcontext()):
                    given = page.js(
                        "try { Navigator.prototype.getGamepads.call(navigator); return 'given'; }"
                        "catch (error) { return 'withheld'; }")
                    if given == "given" and self.engine != "chromium":
                        # Firefox ESR 153 and WebKitGTK 2.50 keep no such policy for gamepads.
                        self.skipTest(f"{self.engine} gives gamepads whatever the policy says")
                    self.assertEqual(given, "withheld",
                                     "the browser gave the page gamepads: the case shows nothing")
                    page.wait_canvas(harness.menu_showing, "the main menu on the canvas")
                    page.click(640, OPTION_ROWS[1])
                    page.wait_canvas(playing, "round 1 by a click on its line")
                    page.raise_page_errors()


class FailuresSayWhatToDo:
    """Each failure of start-up names what failed and what to do, and never leaves the page
    on "Loading". Mixed into a unittest.TestCase with the `engine` to run in."""

    engine = "chromium"

    def test_each_failure_names_what_failed_and_what_to_do(self):
        temp = tempfile.mkdtemp(prefix="plumadrift-web-failing-")
        self.addCleanup(shutil.rmtree, temp)
        folder = browser.unpack(temp)
        game = {name.rsplit(".", 1)[1]: name for name in os.listdir(folder)
                if name.startswith("plumadrift.") and name.count(".") == 2}
        self.assertEqual(sorted(game), ["data", "js", "wasm"], os.listdir(folder))
        too_old = ["too old", "Firefox, Chrome, Edge or Safari"]
        cases = (
            # (case, file left out, how the server answers, script run before the page's own,
            #  address, words of the message, the failure's line where it is known)
            ("a missing script", game["js"], browser._Handler, None, "http",
             [], f"{game['js']}: HTTP 404 File not found"),
            ("a missing program", game["wasm"], browser._Handler, None, "http",
             [], f"{game['wasm']}: HTTP 404 File not found"),
            ("a missing data file", game["data"], browser._Handler, None, "http",
             [], f"{game['data']}: HTTP 404 File not found"),
            ("a missing data file from HTTP/2", game["data"], NoReasons, None, "http",
             [], f"{game['data']}: HTTP 404"),
            ("a page opened from the disk", None, None, None, "file",
             ["web server", "static web host"], "scripts/play-web.sh"),
            ("no WebAssembly", None, browser._Handler, "delete window.WebAssembly;", "http",
             too_old, "Missing: WebAssembly"),
            ("no MediaQueryList.addEventListener", None, browser._Handler,
             "Object.defineProperty(MediaQueryList.prototype, 'addEventListener',"
             " {value: undefined, configurable: true});", "http",
             too_old, "Missing: MediaQueryList.addEventListener"),
            ("no CSS inset", None, browser._Handler,
             "const supports = CSS.supports;"
             "CSS.supports = function (property) {"
             "  return property === 'inset' ? false : supports.apply(CSS, arguments); };",
             "http", too_old, "Missing: the CSS property inset"),
        )
        for name, missing, handler, script, scheme, words, line in cases:
            with self.subTest(name):
                copy = os.path.join(temp, re.sub(r"\W+", "-", name))
                shutil.copytree(folder, copy)
                if missing:
                    os.remove(os.path.join(copy, missing))
                if scheme == "file":
                    address = "file://" + os.path.join(copy, "index.html")
                else:
                    server = serve(copy, handler)
                    self.addCleanup(server.close)
                    address = server.origin + "/index.html"
                page = browser.ENGINES[self.engine]()
                self.addCleanup(page.close)
                if script:
                    page.add_init_script(script)
                page.open(address)
                shown = browser.wait_for(
                    lambda: page.js("const f = document.getElementById('failure');"
                                    "return getComputedStyle(f).display !== 'none'"
                                    " && document.getElementById('failure-line').textContent"),
                    deadline=browser.DEADLINE, what=f"the page's message for {name}")
                text = page.page_text()
                report(f"{name}: {' / '.join(t for t in text.splitlines() if t.strip())!r}")
                self.assertEqual(shown, line)
                for word in words:
                    self.assertIn(word, text)
                self.assertNotIn("Loading", text)
                self.assertNotIn("ArrayBuffer", text)
                self.assertIsNone(re.search(r"\(\s*\)", text), "empty parentheses")


class ChromiumHomeScreenAndOffline(unittest.TestCase):
    """The page installs as a home-screen game and plays offline once opened; a new version
    served replaces the kept one."""

    def test_installable_offline_and_updated(self):
        temp = tempfile.mkdtemp(prefix="plumadrift-web-offline-")
        self.addCleanup(shutil.rmtree, temp)
        folder = browser.unpack(temp)
        server = browser.Server(folder)
        self.addCleanup(server.close)
        page = browser.Browser()
        self.addCleanup(page.close)
        page.open(server.origin + "/index.html")
        page.wait_canvas(harness.menu_showing, "the main menu on the canvas")

        def kept_versions():
            page.js("caches.keys().then(names => window.__kept = names.sort())")
            return page.js("return window.__kept || null")

        def worker_in_charge():
            return page.js("return !!navigator.serviceWorker.controller")

        browser.wait_for(worker_in_charge, what="the service worker in charge of the page")
        worker = os.path.join(folder, "service-worker.js")
        with open(worker, encoding="utf-8") as file:
            build = re.search(r'const BUILD = "(\w+)";', file.read()).group(1)
        self.assertEqual(browser.wait_for(kept_versions, what="the kept files"),
                         ["plumadrift-" + build])
        errors = page.cdp("Page.getInstallabilityErrors")["installabilityErrors"]
        self.assertEqual(errors, [], "Chromium would not install the page")

        # A new version served: its worker takes over and drops the old version's files.
        with open(worker, encoding="utf-8") as file:
            text = file.read()
        newer = "f" * 16
        with open(worker, "w", encoding="utf-8") as file:
            file.write(text.replace(f'const BUILD = "{build}";', f'const BUILD = "{newer}";'))
        page.open(server.origin + "/index.html")
        page.wait_canvas(harness.menu_showing, "the main menu again")
        browser.wait_for(lambda: kept_versions() == ["plumadrift-" + newer],
                         what="the new version kept and the old one dropped")

        # With the network cut, a reload still reaches the menu, from the kept files.
        server.close()
        page.open(server.origin + "/index.html")
        page.wait_canvas(harness.menu_showing, "the main menu offline")
        self.assertIsNone(page.js("return document.getElementById('failure').offsetParent"))


# The cases in each engine, each table and engine a class of its own (ChromiumPage,
# FirefoxFrame, WebKitFailures...), so that scripts/test-web.sh runs an engine's with `-k`
# (say, -k Firefox) in a process of its own.
ENGINE_NAMES = {"chromium": "Chromium", "firefox": "Firefox", "webkit": "WebKit"}
for _cases in (Page, Failures, Frame, Phones, FailuresSayWhatToDo):
    for _engine, _prefix in ENGINE_NAMES.items():
        _name = _prefix + _cases.__name__
        globals()[_name] = type(_name, (_cases, unittest.TestCase),
                                {"engine": _engine, "__module__": __name__})


if __name__ == "__main__":
    unittest.main()
