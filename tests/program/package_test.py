"""The Debian package from `cpack`: what lintian says of it, its control fields and its
contents; and, as root, that it installs, runs under X from anywhere, and removes without
leaving anything behind. The package is built into a private directory; its install record
goes to the build's component records, never to the player's install_manifest.txt."""

import contextlib
import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import harness

FACE = "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"


def run(*command, env=None):
    return subprocess.run(command, check=True, capture_output=True, text=True, env=env).stdout


DPKG_FRONTEND_LOCK = "/var/lib/dpkg/lock-frontend"
# How long an install of other packages may keep dpkg's lock before this test gives up: CI
# installs the later steps' packages (browsers among them) while these tests run.
MOST_SECONDS_LOCKED = 840


@contextlib.contextmanager
def dpkg_frontend_lock():
    """Holds dpkg's front-end lock as apt does, waiting while another install holds it, so
    that no other package comes or goes between the snapshot before the install and the one
    after the purge. Gives the environment that tells the dpkg runs inside that the lock is
    theirs."""
    fd = os.open(DPKG_FRONTEND_LOCK, os.O_RDWR | os.O_CREAT, 0o640)
    try:
        deadline = time.monotonic() + MOST_SECONDS_LOCKED
        while True:
            try:
                fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise AssertionError(f"another install kept {DPKG_FRONTEND_LOCK} for "
                                         f"{MOST_SECONDS_LOCKED} s") from None
                time.sleep(1)
        yield dict(os.environ, DPKG_FRONTEND_LOCKED="1")
    finally:
        os.close(fd)


# Where the package puts things, or where the desktop's triggers react to it.
WATCHED = ("/usr/games", "/usr/libexec", "/usr/share/plumadrift", "/usr/share/doc/plumadrift",
           "/usr/share/applications", "/usr/share/metainfo", "/usr/share/icons/hicolor",
           "/usr/share/man/man6")


def snapshot():
    """Every path below the watched directories, and those directories themselves."""
    seen = set()
    for top in WATCHED:
        if os.path.lexists(top):
            seen.add(top)
        for root, dirs, files in os.walk(top):
            seen.update(os.path.join(root, name) for name in dirs + files)
    return seen


# Indexes that the desktop's dpkg triggers write anew after any change to the directories
# they watch; they belong to no package, and one made by our install may stay.
TRIGGER_CACHES = ("mimeinfo.cache", "icon-theme.cache")


def left_behind(before):
    """What is below the watched directories now and was not before, but the triggers'
    indexes and directories that hold nothing else."""
    new = snapshot() - before

    def cache_only(path):
        if os.path.isdir(path) and not os.path.islink(path):
            return all(cache_only(os.path.join(path, name)) for name in os.listdir(path))
        return os.path.basename(path) in TRIGGER_CACHES

    return sorted(path for path in new if not cache_only(path))


def elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


@unittest.skipIf(harness.SANITIZED, "the package is made from the release build, not the "
                 "sanitizer build, whose program needs the sanitizer runtimes")
class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="plumadrift-package-")
        subprocess.run(["cpack", "--config", os.path.join(harness.BUILD_DIR, "CPackConfig.cmake"),
                        "-B", cls.work], check=True, stdout=subprocess.DEVNULL)
        debs = [f for f in os.listdir(cls.work) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb = os.path.join(cls.work, debs[0])
        cls.tree = os.path.join(cls.work, "tree")
        run("dpkg-deb", "-x", cls.deb, cls.tree)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    def test_lintian_finds_no_errors_or_warnings(self):
        if not shutil.which("lintian"):
            self.skipTest("lintian is not installed")
        result = subprocess.run(["lintian", "--info", "--pedantic", self.deb],
                                capture_output=True, text=True)
        # Informational and pedantic tags are printed with the rest, for the log.
        problems = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(problems, [], result.stdout + result.stderr)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "plumadrift")
        self.assertEqual(self.field("Section"), "games")
        self.assertRegex(self.field("Maintainer"), r"^Plumadrift developers <[^@<>\s]+@[^@<>\s]+>$")
        synopsis, *extended = self.field("Description").splitlines()
        self.assertTrue(synopsis)
        self.assertGreaterEqual(len(extended), 2, "the extended description is missing")
        self.assertTrue(all(len(line) <= 80 for line in extended), extended)
        depends = [d.split()[0] for d in self.field("Depends").split(", ")]
        # Worked out from what the program links, plus the package that brings its face.
        for package in ("libc6", "libsdl2-2.0-0", "libsdl2-image-2.0-0",
                        "libsdl2-mixer-2.0-0", "libsdl2-ttf-2.0-0", "fonts-freefont-ttf"):
            self.assertIn(package, depends)
        self.assertRegex(self.field("Depends"), r"libc6 \(>= [0-9.]+\)")

    def test_contents(self):
        tree = self.tree
        program = os.path.join(tree, "usr/libexec/plumadrift/plumadrift")
        self.assertTrue(elf(program))
        self.assertTrue(os.access(os.path.join(tree, "usr/games/plumadrift"), os.X_OK))
        self.assertFalse(os.path.exists(os.path.join(tree, "usr/bin")))
        sections = re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", run("readelf", "-S", "-W", program), re.M)
        self.assertIn(".text", sections)
        for section in (".symtab", ".debug_info", ".comment"):
            self.assertNotIn(section, sections, "the program is not stripped")
        dynamic = run("readelf", "-d", "-W", program)
        self.assertRegex(dynamic, r"\(FLAGS\)\s+BIND_NOW", "not linked with -z now")

        face = os.path.join(tree, "usr/libexec/plumadrift/freesansbold.ttf")
        self.assertEqual(os.readlink(face), os.path.relpath(FACE, "/usr/libexec/plumadrift"))
        for root, _, files in os.walk(tree):
            for name in files:
                path = os.path.join(root, name)
                self.assertFalse(name.endswith(".ttf") and not os.path.islink(path),
                                 f"a copy of a face: {path}")
                if not os.path.islink(path) and elf(path):
                    self.assertFalse(path.startswith(os.path.join(tree, "usr/share")), path)

        for path in ("usr/share/doc/plumadrift/copyright", "usr/share/doc/plumadrift/changelog.gz",
                     "usr/share/man/man6/plumadrift.6.gz", "usr/share/applications/plumadrift.desktop",
                     "usr/share/metainfo/example.plumadrift.Plumadrift.metainfo.xml",
                     "usr/share/plumadrift/assets/icon.png"):
            self.assertTrue(os.path.isfile(os.path.join(tree, path)), path)
        for size in (48, 64, 128, 256):
            self.assertTrue(os.path.isfile(os.path.join(
                tree, f"usr/share/icons/hicolor/{size}x{size}/apps/plumadrift.png")), size)

        with open(os.path.join(tree, "usr/share/doc/plumadrift/copyright")) as copyright:
            text = copyright.read()
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                        "copyright-format/1.0/"))
        self.assertIn("Files: usr/libexec/plumadrift/freesansbold.ttf", text)
        # The GPL's corresponding source: the commit the package is built from, and the
        # archive of its source beside the package (scripts/package-source.sh). A copy of the
        # source that knows no commit says so.
        commit = subprocess.run([os.path.join(harness.SOURCE_DIR, "scripts", "source-commit.sh")],
                                capture_output=True, text=True)
        if commit.returncode == 0:
            self.assertRegex(text, rf"commit\s+{commit.stdout.strip()},")
        else:
            self.assertIn("(unknown: built from a copy without its commit)", text)
        self.assertIn(f"plumadrift-{self.field('Version')}-source.tar.gz", text)

    def test_installs_runs_and_removes_without_a_trace(self):
        if os.geteuid() != 0:
            self.skipTest("installing a package with dpkg needs root")
        status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "plumadrift"],
                                capture_output=True, text=True).stdout
        if "installed" in status.split():
            self.skipTest("a plumadrift package is already installed here; it is left alone")

        dpkg_env = self.enterContext(dpkg_frontend_lock())
        before = snapshot()
        in_the_way = [p for p in ("/usr/games/plumadrift", "/usr/libexec/plumadrift",
                                  "/usr/share/plumadrift") if os.path.lexists(p)]
        self.assertEqual(in_the_way, [], "remains of an earlier install are in the way")

        self.addCleanup(subprocess.run, ["dpkg", "--purge", "plumadrift"], env=dpkg_env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        run("dpkg", "-i", self.deb, env=dpkg_env)
        for path in ("/usr/games/plumadrift", "/usr/libexec/plumadrift/plumadrift",
                     "/usr/share/plumadrift/assets/icon.png"):
            self.assertTrue(os.path.exists(path), path)
        self.assertTrue(os.path.isfile("/usr/libexec/plumadrift/freesansbold.ttf"))

        x = harness.XServer()
        self.addCleanup(x.close)
        elsewhere = os.path.join(self.work, "elsewhere")
        os.mkdir(elsewhere)
        game = harness.Game(x, elsewhere, exe="/usr/games/plumadrift")
        self.addCleanup(game.stop)
        game.wait_window()
        harness.save_screenshot(game.wait_menu(), "package_menu.png")
        game.request_close()
        self.assertEqual(game.wait_exit(), 0, game.stderr())

        run("dpkg", "--purge", "plumadrift", env=dpkg_env)
        self.assertNotIn("installed", subprocess.run(
            ["dpkg-query", "-W", "-f=${Status}", "plumadrift"],
            capture_output=True, text=True).stdout.split())
        self.assertEqual(left_behind(before), [],
                         "left behind after the package was purged")


if __name__ == "__main__":
    unittest.main()
