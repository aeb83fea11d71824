"""The installed game: `cmake --install` into a prefix gives a plumadrift command that
starts the game from anywhere, even after the whole prefix has been moved, with a desktop
entry, AppStream metainfo, icons and a manual page; the uninstall script takes it all away
again. The tests install single components, so the build's own install record
(install_manifest.txt, which the uninstall target reads) is left as it was."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest

from PIL import Image

import harness

COMPONENTS = ("game", "launcher")
ICON_SIZES = (48, 64, 128, 256)
METAINFO = "share/metainfo/example.plumadrift.Plumadrift.metainfo.xml"


def install(prefix):
    """Installs the game and the launcher into prefix; returns their install records."""
    records = []
    for component in COMPONENTS:
        subprocess.run(["cmake", "--install", harness.BUILD_DIR, "--prefix", prefix,
                        "--component", component], check=True, stdout=subprocess.DEVNULL)
        records.append(os.path.join(harness.BUILD_DIR, f"install_manifest_{component}.txt"))
    return records


def files_under(top):
    """Every file and link below top, as paths relative to it."""
    found = set()
    for root, dirs, files in os.walk(top):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            found.add(os.path.relpath(os.path.join(root, name), top))
    return found


class Install(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="plumadrift-install-")
        self.addCleanup(shutil.rmtree, self.work)
        # The player's record of a real install from this build, if there is one.
        self.record = os.path.join(harness.BUILD_DIR, "install_manifest.txt")
        self.record_before = self._read_record()

    def _read_record(self):
        try:
            with open(self.record, "rb") as record:
                return record.read()
        except FileNotFoundError:
            return None

    def tearDown(self):
        self.assertEqual(self._read_record(), self.record_before,
                         "the test changed the build's install record")

    def test_installed_command_starts_the_game(self):
        first = os.path.join(self.work, "first")
        install(first)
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

        for size in ICON_SIZES:
            path = f"share/icons/hicolor/{size}x{size}/apps/plumadrift.png"
            with Image.open(os.path.join(prefix, path)) as icon:
                self.assertEqual((icon.format, icon.size, icon.mode),
                                 ("PNG", (size, size), "RGBA"), path)

        # The face is the system's, linked beside the game.
        face = os.path.join(prefix, "libexec/plumadrift/freesansbold.ttf")
        self.assertTrue(os.path.islink(face))
        self.assertTrue(os.path.isfile(face), "the face's link is dangling")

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

    def test_desktop_metadata_validates(self):
        prefix = os.path.join(self.work, "prefix")
        install(prefix)
        checks = [
            ["desktop-file-validate", os.path.join(prefix, "share/applications/plumadrift.desktop")],
            ["appstreamcli", "validate", "--no-net", os.path.join(prefix, METAINFO)],
            # groff's warnings about the manual page, as lintian looks for them.
            ["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
             os.path.join(prefix, "share/man/man6/plumadrift.6.gz")],
        ]
        for command in checks:
            with self.subTest(command[0]):
                result = subprocess.run(command, capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                if command[0] == "man":
                    self.assertEqual(result.stderr, "")
                if command[0] == "desktop-file-validate":
                    self.assertEqual(result.stdout, "")

    def test_uninstall_removes_what_was_installed(self):
        prefix = os.path.join(self.work, "prefix")
        # Something of the player's own beside the game's files stays.
        os.makedirs(os.path.join(prefix, "share/applications"))
        mine = os.path.join(prefix, "share/applications/mine.desktop")
        with open(mine, "w") as other:
            other.write("[Desktop Entry]\n")
        records = install(prefix)
        for component, record in zip(COMPONENTS, records):
            with open(record) as listed:
                self.assertTrue(listed.read().strip(), f"empty record of {component}")
        self.assertIn("share/plumadrift/assets/icon.png", files_under(prefix))

        uninstall = os.path.join(harness.SOURCE_DIR, "cmake/uninstall.cmake")
        for record in records:
            subprocess.run(["cmake", f"-DMANIFEST={record}", "-P", uninstall], check=True,
                           stdout=subprocess.DEVNULL)
        self.assertEqual(files_under(prefix), {"share/applications/mine.desktop"})
        for own in ("share/plumadrift", "libexec/plumadrift"):
            self.assertFalse(os.path.exists(os.path.join(prefix, own)), own)

    def test_uninstall_without_a_record_says_so(self):
        result = subprocess.run(
            ["cmake", f"-DMANIFEST={self.work}/install_manifest.txt", "-P",
             os.path.join(harness.SOURCE_DIR, "cmake/uninstall.cmake")],
            capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("No install record", result.stderr)


if __name__ == "__main__":
    unittest.main()
