"""The installed game: `cmake --install` into a prefix gives a plumadrift command that
starts the game from anywhere, even after the whole prefix has been moved, with a desktop
entry and an icon for the desktop's menus."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

import harness


class Install(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="plumadrift-install-")
        self.addCleanup(shutil.rmtree, self.work)

    def test_installed_command_starts_the_game(self):
        first = os.path.join(self.work, "first")
        subprocess.run(["cmake", "--install", harness.BUILD_DIR, "--prefix", first],
                       check=True, stdout=subprocess.DEVNULL)
        # Moved as a whole, the tree must still work: nothing in it names the prefix.
        prefix = os.path.join(self.work, "moved")
        os.rename(first, prefix)

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(prefix, "share/applications/plumadrift.desktop"))
        desktop = entry["Desktop Entry"]
        self.assertEqual(desktop["Type"], "Application")
        self.assertEqual(desktop["Name"], "Plumadrift")
        self.assertEqual(desktop["Exec"], "plumadrift")
        self.assertEqual(desktop["Icon"], "plumadrift")
        self.assertEqual(desktop["Categories"], "Game;ArcadeGame;")

        with Image.open(os.path.join(prefix, "share/icons/hicolor/64x64/apps/plumadrift.png")) as icon:
            self.assertEqual((icon.format, icon.size), ("PNG", (64, 64)))

        # Started from a directory without assets, as a desktop launcher would.
        x = harness.XServer()
        self.addCleanup(x.close)
        elsewhere = os.path.join(self.work, "elsewhere")
        os.mkdir(elsewhere)
        game = harness.Game(x, elsewhere, exe=os.path.join(prefix, "bin/plumadrift"))
        self.addCleanup(game.stop)
        game.wait_window()
        game.wait_menu()  # its assets and its face were found
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())


if __name__ == "__main__":
    unittest.main()
