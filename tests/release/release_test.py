"""The source archive and a release's sums, from clean clones of the checkout's commit.
scripts/package-source.sh gives the same bytes from two clones, whatever their own git
settings, holds every file of the commit with its mode and no other, and the archive knows
its commit when unpacked without .git (scripts/source-commit.sh). scripts/release.sh refuses
a tree with changes, and its SHA256SUMS lists the files it made, with their sums, and nothing
of an earlier run. The release's other parts (the zips and the Debian package) are made and
tested by their own steps; only the source archive is made here, for it takes a second.

The clones hold the commit: a change to these scripts is tested once it is committed.
Skipped where the source is no git checkout (an unpacked source archive) or git is missing.
"""

import hashlib
import os
import shutil
import subprocess
import tarfile
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def run(*command, cwd=None, check=True):
    return subprocess.run(command, cwd=cwd, check=check, capture_output=True, text=True)


def git_checkout():
    if not shutil.which("git"):
        return False
    top = run("git", "rev-parse", "--show-toplevel", cwd=SOURCE, check=False)
    return top.returncode == 0 and os.path.samefile(top.stdout.strip(), SOURCE)


def clone(folder, **config):
    """A clean checkout of the checkout's commit (HEAD, also when detached) in folder, with
    the given git settings of its own."""
    run("git", "init", "-q", folder)
    run("git", "fetch", "-q", SOURCE, "HEAD", cwd=folder)
    run("git", "checkout", "-q", "--detach", "FETCH_HEAD", cwd=folder)
    # Set after the checkout, which they would change too.
    for key, value in config.items():
        run("git", "config", key.replace("_", "."), value, cwd=folder)
    return folder


def version(folder):
    with open(os.path.join(folder, "CMakeLists.txt")) as cmake:
        for line in cmake:
            if line.startswith("project(plumadrift VERSION "):
                return line.split()[2]
    raise AssertionError("no version in CMakeLists.txt")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


@unittest.skipUnless(git_checkout(), "the source is no git checkout, or git is missing")
class SourceArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="plumadrift-source-")
        cls.commit = run("git", "rev-parse", "HEAD", cwd=SOURCE).stdout.strip()
        cls.time = run("git", "log", "-1", "--format=%ct", "HEAD", cwd=SOURCE).stdout.strip()
        # The second clone lies deeper, and its own settings would write other modes and
        # line ends into an archive.
        cls.first = clone(os.path.join(cls.temp, "first"))
        cls.second = clone(os.path.join(cls.temp, "a", "longer", "second"),
                           tar_umask="0077", core_autocrlf="true")
        cls.name = f"plumadrift-{version(cls.first)}"
        cls.archives = []
        for folder in (cls.first, cls.second):
            run(os.path.join(folder, "scripts", "package-source.sh"), cwd=cls.temp)
            cls.archives.append(os.path.join(folder, "dist", cls.name + "-source.tar.gz"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp)

    def test_the_same_bytes_from_two_clones(self):
        first, second = (open(path, "rb").read() for path in self.archives)
        self.assertTrue(first == second, "the source archives of two clones differ")

    def test_every_file_of_the_commit_with_its_mode_and_no_other(self):
        tree = run("git", "ls-tree", "-r", "HEAD", cwd=self.first).stdout.splitlines()
        # "100755 blob <id>\tpath": the path and whether git keeps it executable.
        expected = {line.split("\t", 1)[1]: line.split()[0] for line in tree}
        with tarfile.open(self.archives[0]) as archive:
            members = {m.name[len(self.name) + 1:]: m for m in archive.getmembers()
                       if not m.isdir()}
            self.assertEqual([m.name for m in archive.getmembers()
                              if m.name != self.name and not m.name.startswith(self.name + "/")],
                             [])
        self.assertEqual(sorted(members), sorted(expected))
        for path, mode in expected.items():
            member = members[path]
            if mode == "120000":
                self.assertTrue(member.issym(), path)
            else:
                self.assertEqual(member.mode, 0o755 if mode == "100755" else 0o644, path)
            self.assertEqual(member.mtime, int(self.time), path)

    def test_the_unpacked_archive_knows_its_commit(self):
        # Another repository, with a commit of its own, to unpack the archive inside.
        other = os.path.join(self.temp, "other")
        run("git", "init", "-q", other)
        run("git", "-c", "user.name=n", "-c", "user.email=n@example.invalid", "commit", "-q",
            "--allow-empty", "-m", "other", cwd=other)
        # A copy of the checkout without .git: git archive did not fill in its commit.
        copy = os.path.join(self.temp, "copy")
        shutil.copytree(self.first, copy, ignore=shutil.ignore_patterns(".git"))
        cases = [
            ("unpacked alone", os.path.join(self.temp, "alone"), True),
            ("unpacked inside another checkout", other, True),
            ("a copy without .git", None, False),
        ]
        for case, into, knows in cases:
            with self.subTest(case):
                if into:
                    with tarfile.open(self.archives[0]) as archive:
                        archive.extractall(into)
                    folder = os.path.join(into, self.name)
                else:
                    folder = copy
                script = os.path.join(folder, "scripts", "source-commit.sh")
                commit = run(script, cwd=self.temp, check=False)
                time = run(script, "--time", cwd=self.temp, check=False)
                if knows:
                    self.assertEqual((commit.returncode, commit.stdout), (0, self.commit + "\n"),
                                     commit.stderr)
                    self.assertEqual((time.returncode, time.stdout), (0, self.time + "\n"))
                else:
                    self.assertNotEqual(commit.returncode, 0)
                    self.assertEqual(commit.stdout, "")
                    self.assertIn("neither a git checkout nor an unpacked source archive",
                                  commit.stderr)


@unittest.skipUnless(git_checkout(), "the source is no git checkout, or git is missing")
class Release(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.mkdtemp(prefix="plumadrift-release-")
        self.addCleanup(shutil.rmtree, self.temp)
        self.folder = clone(os.path.join(self.temp, "clone"))
        self.script = os.path.join(self.folder, "scripts", "release.sh")
        self.sums = os.path.join(self.folder, "dist", "SHA256SUMS")

    def test_a_tree_with_changes_is_refused(self):
        def modified(folder):
            with open(os.path.join(folder, "CMakeLists.txt"), "a") as f:
                f.write("# changed\n")
            return "CMakeLists.txt"

        def untracked(folder):
            with open(os.path.join(folder, "assets", "stray.png"), "wb") as f:
                f.write(b"\x89PNG")
            return "assets/stray.png"

        def staged(folder):
            with open(os.path.join(folder, "src", "new.cpp"), "w") as f:
                f.write("int x;\n")
            run("git", "add", "src/new.cpp", cwd=folder)
            return "src/new.cpp"

        for change in (modified, untracked, staged):
            with self.subTest(change.__name__):
                path = change(self.folder)
                result = run(self.script, "source", check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(path, result.stderr)
                self.assertFalse(os.path.exists(self.sums))
                self.assertFalse(os.path.isdir(os.path.join(self.folder, "dist")))
                run("git", "reset", "-q", "--hard", cwd=self.folder)
                run("git", "clean", "-q", "-fd", cwd=self.folder)

    def test_the_sums_list_the_files_made_and_no_others(self):
        # An earlier run's sums and a file that this run does not make.
        dist = os.path.join(self.folder, "dist")
        os.makedirs(dist)
        with open(os.path.join(dist, "plumadrift-0.9-source.tar.gz"), "wb") as f:
            f.write(b"old")
        with open(self.sums, "w") as f:
            f.write(f"{hashlib.sha256(b'old').hexdigest()}  plumadrift-0.9-source.tar.gz\n")

        result = run(self.script, "source", check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        name = f"plumadrift-{version(self.folder)}-source.tar.gz"
        with open(self.sums) as f:
            self.assertEqual(f.read(), f"{sha256(os.path.join(dist, name))}  {name}\n")
        # The archive is the one scripts/package-source.sh makes alone.
        alone = os.path.join(self.temp, "alone")
        subprocess.run([os.path.join(self.folder, "scripts", "package-source.sh")], check=True,
                       capture_output=True, env=dict(os.environ, PLUMADRIFT_SOURCE_DIST=alone))
        self.assertEqual(sha256(os.path.join(alone, name)), sha256(os.path.join(dist, name)))


if __name__ == "__main__":
    unittest.main()
