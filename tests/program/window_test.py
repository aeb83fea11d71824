"""The window as the desktop sees it: its size, caption and icon from its first
appearance, the main menu in it from the moment it is mapped, and a close request ending
the game cleanly."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

import harness


class Window(harness.GameTestCase, unittest.TestCase):
    def tool(self, *command):
        return subprocess.run(command, env=self.x.env, capture_output=True, text=True,
                              check=True).stdout

    def test_size_caption_and_icon_from_the_start(self):
        game = harness.Game(self.x, self.work)
        self.addCleanup(game.stop)
        window = game.wait_window()

        # The watcher read the icon and the caption as the window was mapped.
        first_map = next(m for m in self.x.maps() if m[0] == window)
        self.assertTrue(first_map[1], "no _NET_WM_ICON when the window first showed")
        self.assertEqual(first_map[2], "Plumadrift")

        info = self.tool("xwininfo", "-id", hex(window))
        self.assertRegex(info, r"Width: 1280\n")
        self.assertRegex(info, r"Height: 960\n")
        self.assertIn("Map State: IsViewable", info)

        for name in ("WM_NAME", "_NET_WM_NAME"):
            with self.subTest(property=name):
                value = self.tool("xprop", "-id", hex(window), name)
                self.assertRegex(value, r'= "Plumadrift"$')

        # The icon is the 64x64 picture of assets/icon.png, not an empty placeholder.
        icon = self.tool("xprop", "-id", hex(window), "_NET_WM_ICON")
        size = re.search(r"Icon \((\d+) x (\d+)\)", icon)
        self.assertIsNotNone(size, icon[:200])
        self.assertEqual(size.groups(), ("64", "64"))

        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

    # The window shows once. Were its drawing surface asked for after it shows, the media
    # layer would rebuild the window for an accelerated surface, and it would flash.
    def test_window_shows_once(self):
        before = len(self.x.settle_maps())
        game = harness.Game(self.x, self.work)
        self.addCleanup(game.stop)
        game.wait_window()
        game.wait_menu()
        # Every map counts, also one of a window gone before its caption could be read.
        shown = self.x.settle_maps()[before:]
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())
        self.assertEqual(len(shown), 1, f"the window was mapped {len(shown)} times")

    # The window is mapped with the main menu already in it: the player never sees it empty
    # while start-up ends. The probe reads the window's pixels as fast as it can from the
    # moment the map reaches it.
    def test_the_window_shows_the_menu_from_its_map(self):
        shots = tempfile.mkdtemp(prefix="plumadrift-first-")
        self.addCleanup(shutil.rmtree, shots)
        count = 10
        probe = subprocess.Popen([harness.XPROBE, "firstshots", harness.CAPTION, str(count),
                                  os.path.join(shots, "shot")], env=self.x.env,
                                 stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (probe.kill(), probe.wait(), probe.stdout.close()))
        self.assertEqual(probe.stdout.readline().strip(), "ready")
        game = harness.Game(self.x, self.work)
        self.addCleanup(game.stop)
        self.assertEqual(probe.wait(harness.DEADLINE), 0)
        for n in range(count):
            with Image.open(os.path.join(shots, f"shot-{n}.ppm")) as shot:
                image = shot.convert("RGB")
            if not harness.menu_showing(image):
                harness.save_screenshot(image, "window-at-its-map")
            self.assertTrue(harness.menu_showing(image), f"read {n} after the map shows no menu")
        game.wait_window()
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
