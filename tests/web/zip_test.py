"""The web zip as a static web host gets it: index.html at its root beside the game's
script, WebAssembly and data, the page naming its files by relative paths only, the game's
assets and face in its data, the licence texts of everything it ships, and the same bytes
when the same commit is packed again.

scripts/test-web.sh runs the module with PLUMADRIFT_WEB_ZIP (the zip) and
PLUMADRIFT_SOURCE_DIR (the checkout); with PLUMADRIFT_WEB_REBUILD (a second build folder)
it also packs the zip again there and compares.
"""

import html.parser
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import browser
import harness

REBUILD = os.environ.get("PLUMADRIFT_WEB_REBUILD", "")

# The licence texts the zip must carry, by what they cover: the game, its face, each library
# linked into the WebAssembly, and Emscripten's own runtime in it (its C library, C++ library
# and compiler runtime, whose LLVM parts come under Apache 2.0 with LLVM's exception). Each by
# its exact path in the zip, as scripts/package-web.sh names it: a loose pattern would find
# the game's in pixman's COPYING.
OWNERS = {
    "the game": ["licenses/plumadrift-COPYING.txt"],
    "the face": ["licenses/freefont-copyright.txt"],
    "SDL2": ["licenses/SDL2-LICENSE.txt"],
    "SDL2_image": ["licenses/SDL2_image-LICENSE.txt"],
    "SDL2_mixer": ["licenses/SDL2_mixer-LICENSE.txt"],
    "SDL2_ttf": ["licenses/SDL2_ttf-LICENSE.txt"],
    "FreeType": ["licenses/freetype-LICENSE.txt"],
    "pixman": ["licenses/pixman-COPYING.txt"],
    "Emscripten's C library": ["licenses/musl-COPYRIGHT.txt",
                               "licenses/emscripten-copyright.txt"],
    "Emscripten's C++ library": ["licenses/libcxx-CREDITS.txt", "licenses/LLVM-Apache-2.0.txt"],
    "Emscripten's compiler runtime": ["licenses/compiler-rt-CREDITS.txt",
                                      "licenses/LLVM-Apache-2.0.txt"],
}


class Attributes(html.parser.HTMLParser):
    """Every src and href of a page."""

    def __init__(self):
        super().__init__()
        self.urls = []

    def handle_starttag(self, tag, attrs):
        self.urls += [value for name, value in attrs if name in ("src", "href") and value]


def relative(url):
    """A path inside the page's own folder: no scheme, no host, not from the server's root,
    not out of the folder."""
    return (not re.match(r"^[a-z][a-z0-9+.-]*:", url, re.I) and not url.startswith("/")
            and not url.startswith("../") and "/../" not in url)


class TheZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="plumadrift-web-zip-")
        cls.folder = browser.unpack(cls.temp)
        with zipfile.ZipFile(browser.ZIP) as archive:
            cls.names = archive.namelist()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.temp)

    def test_the_page_and_the_games_files_at_its_root(self):
        self.assertIn("index.html", self.names, "index.html is not at the zip's root")
        # The game's files carry one build's content hash in their names, so that no cache
        # mixes two versions.
        builds = set()
        for ending in (".js", ".wasm", ".data"):
            with self.subTest(ending):
                found = [n for n in self.names if "/" not in n and n.startswith("plumadrift.")
                         and n.endswith(ending)]
                self.assertEqual(len(found), 1, self.names)
                builds.add(re.fullmatch(r"plumadrift\.([0-9a-f]{16})\.\w+", found[0]).group(1))
        self.assertEqual(len(builds), 1, builds)
        # A home-screen game that plays offline.
        for name in ("manifest.json", "service-worker.js", "icon-180.png", "icon-192.png",
                     "icon-512.png"):
            self.assertIn(name, self.names)
        self.assertLess(os.path.getsize(browser.ZIP), 4 * 1024 * 1024, "the zip passed 4 MB")
        # Only files a static host serves as they are: nothing hidden, no build leftovers.
        odd = [n for n in self.names if re.search(r"(^|/)\.|\.(o|a|map|cmake)$|~$", n)]
        self.assertEqual(odd, [])

    def test_the_page_names_its_files_by_relative_paths(self):
        with open(os.path.join(self.folder, "index.html"), encoding="utf-8") as page:
            parser = Attributes()
            parser.feed(page.read())
        self.assertTrue(parser.urls, "the page names no file")
        for url in parser.urls:
            with self.subTest(url):
                if url.startswith(("data:", "#")):
                    continue
                self.assertTrue(relative(url), url)
                self.assertTrue(os.path.isfile(os.path.join(self.folder, url.split("?")[0])),
                                f"{url} is not in the zip")

    def test_the_data_holds_the_assets_and_the_face(self):
        data = [n for n in os.listdir(self.folder) if n.endswith(".data")][0]
        with open(os.path.join(self.folder, data), "rb") as packed:
            blob = packed.read()
        source = os.path.join(harness.SOURCE_DIR, "assets")
        files = sorted(os.path.join(d, f) for d, _, names in os.walk(source) for f in names)
        self.assertTrue(files)
        for path in files:
            with self.subTest(os.path.relpath(path, source)), open(path, "rb") as asset:
                self.assertIn(asset.read(), blob)
        face = os.path.join(harness.SOURCE_DIR, "build", "freesansbold.ttf")
        if not os.path.exists(face):
            face = "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"
        with open(face, "rb") as ttf:
            self.assertIn(ttf.read(), blob, "the face is not in the data")

    def test_the_readme_names_the_commit_and_the_source(self):
        with open(os.path.join(self.folder, "README.txt"), encoding="utf-8") as readme:
            text = readme.read()
        commit = re.search(r"commit ([0-9a-f]{40})\b", text)
        self.assertTrue(commit, text)
        version = re.fullmatch(r"plumadrift-(.+)-web\.zip", os.path.basename(browser.ZIP))
        self.assertIn(f"plumadrift-{version.group(1)}-source.tar.gz", text)
        self.assertIn("GNU General Public License, version 3", text)

    def test_a_licence_for_everything_shipped(self):
        texts = [n for n in self.names if not n.endswith("/")
                 and re.search(r"licen[cs]e|copying|notice", n, re.I)]
        self.assertTrue(texts, "no licence texts")
        for owner, paths in OWNERS.items():
            with self.subTest(owner):
                self.assertEqual([p for p in paths if p not in texts], [], texts)
        for text in texts:
            with self.subTest(text=text):
                self.assertGreater(os.path.getsize(os.path.join(self.folder, text)), 100)

    @unittest.skipUnless(REBUILD, "PLUMADRIFT_WEB_REBUILD names no second build folder")
    def test_packing_again_in_another_build_folder_gives_the_same_bytes(self):
        out = os.path.join(self.temp, "again")
        script = os.path.join(harness.SOURCE_DIR, "scripts", "package-web.sh")
        subprocess.run([script], env=dict(os.environ, PLUMADRIFT_WEB_BUILD=REBUILD,
                                          PLUMADRIFT_WEB_DIST=out),
                       check=True, stdout=subprocess.DEVNULL, timeout=1800)
        again = os.path.join(out, os.path.basename(browser.ZIP))
        with zipfile.ZipFile(browser.ZIP) as first, zipfile.ZipFile(again) as second:
            self.assertEqual(first.namelist(), second.namelist())
            differing = [info.filename for info in first.infolist()
                         if first.read(info) != second.read(info.filename)]
        self.assertEqual(differing, [], "members that differ between the two builds")
        with open(browser.ZIP, "rb") as a, open(again, "rb") as b:
            self.assertEqual(a.read(), b.read(), "the zips differ, their members do not")


if __name__ == "__main__":
    unittest.main()
