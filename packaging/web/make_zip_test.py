"""The web zip's notices follow from what its link took: each linked component brings its
notices and no others, and an input that no component claims, or a notice that a linked
component lacks, stops the zip. The game's files are named by the build's content hash, which
the page and the service worker follow; the home screen's manifest and icons are the game's."""

import json
import os
import re
import shutil
import struct
import tempfile
import unittest

import make_zip

HERE = os.path.dirname(os.path.abspath(__file__))
WEB = os.path.join(HERE, "..", "..", "src", "platform", "web")
ICONS = os.path.join(HERE, "icons")

SYSROOT = "/usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten"

# Every notice that scripts/package-web.sh gathers before the zip is made.
ALL_NOTICES = [
    "plumadrift-COPYING.txt", "freefont-copyright.txt", "emscripten-copyright.txt",
    "LLVM-Apache-2.0.txt", "musl-COPYRIGHT.txt", "libcxx-CREDITS.txt", "libcxxabi-CREDITS.txt",
    "compiler-rt-CREDITS.txt", "dlmalloc-notice.txt",
    "SDL2-LICENSE.txt", "SDL2-yuv2rgb-LICENSE.txt", "SDL2-libm-LICENSE.txt",
    "SDL2-debian-copyright.txt",
    "SDL2_image-LICENSE.txt", "SDL2_image-stb_image-LICENSE.txt",
    "SDL2_mixer-LICENSE.txt", "SDL2_mixer-dr_mp3-LICENSE.txt", "SDL2_ttf-LICENSE.txt",
    "freetype-LICENSE.txt", "freetype-FTL.txt", "freetype-bdf-README.txt",
    "freetype-pcf-README.txt", "pixman-COPYING.txt",
]


class LinkedInputs(unittest.TestCase):
    def test_trace_lines_give_objects_and_archives_by_name(self):
        trace = "\n".join([
            "CMakeFiles/plumadrift.dir/src/main.cpp.o",
            "libplumadrift_core.a(startup.cpp.o)",
            f"{SYSROOT}/libc.a(printf.o)",
            f"{SYSROOT}/libc++-noexcept.a(string.o)",
            "/var/cache/plumadrift-ci/web/prefix/lib/libSDL2.a(SDL.c.o)",
            "wasm-ld: warning: something the linker said",
            "",
        ])
        with tempfile.NamedTemporaryFile("w", suffix=".inputs", delete=False) as file:
            file.write(trace)
        try:
            inputs = make_zip.linked_inputs(file.name)
        finally:
            os.unlink(file.name)
        self.assertEqual(inputs, {"main.cpp.o", "libplumadrift_core.a", "libc.a",
                                  "libc++-noexcept.a", "libSDL2.a"})


class NoticesOfLink(unittest.TestCase):
    def test_each_link_brings_its_components_notices_and_no_others(self):
        cases = [
            # (what the link took, notices that must ship, notices that must not)
            ({"main.cpp.o", "libSDL2.a", "libc.a"},
             {"plumadrift-COPYING.txt", "SDL2-LICENSE.txt", "SDL2-yuv2rgb-LICENSE.txt",
              "SDL2-libm-LICENSE.txt", "musl-COPYRIGHT.txt", "emscripten-copyright.txt", "freefont-copyright.txt"},
             {"LLVM-Apache-2.0.txt", "pixman-COPYING.txt", "dlmalloc-notice.txt"}),
            ({"libc++-noexcept.a", "libc++abi-noexcept.a", "libcompiler_rt.a"},
             {"LLVM-Apache-2.0.txt", "libcxx-CREDITS.txt", "libcxxabi-CREDITS.txt",
              "compiler-rt-CREDITS.txt"},
             {"musl-COPYRIGHT.txt", "SDL2-LICENSE.txt"}),
            ({"libSDL2_ttf.a", "libfreetype.a", "libpixman-1.a", "libdlmalloc.a"},
             {"SDL2_ttf-LICENSE.txt", "freetype-LICENSE.txt", "freetype-FTL.txt",
              "freetype-bdf-README.txt", "freetype-pcf-README.txt", "pixman-COPYING.txt",
              "dlmalloc-notice.txt"},
             {"SDL2_image-stb_image-LICENSE.txt", "SDL2_mixer-dr_mp3-LICENSE.txt"}),
        ]
        for inputs, present, absent in cases:
            with self.subTest(inputs=sorted(inputs)):
                needed, problems = make_zip.notices_of_link(inputs, ALL_NOTICES)
                self.assertEqual(problems, [])
                self.assertLessEqual(present, set(needed))
                self.assertEqual(absent & set(needed), set())

    def test_an_input_no_component_claims_stops_the_zip(self):
        _, problems = make_zip.notices_of_link({"libSDL2.a", "libwebp.a"}, ALL_NOTICES)
        self.assertEqual(len(problems), 1)
        self.assertIn("libwebp.a", problems[0])

    def test_a_linked_component_without_its_notice_stops_the_zip(self):
        available = [notice for notice in ALL_NOTICES if notice != "musl-COPYRIGHT.txt"]
        _, problems = make_zip.notices_of_link({"libSDL2.a", "libc.a"}, available)
        self.assertEqual(len(problems), 1)
        self.assertIn("musl", problems[0])
        # The face's notice ships whatever was linked.
        available = [notice for notice in ALL_NOTICES if notice != "freefont-copyright.txt"]
        _, problems = make_zip.notices_of_link({"libSDL2.a"}, available)
        self.assertEqual(len(problems), 1)
        self.assertIn("FreeSans", problems[0])


# How far a fresh drawing may stray from the committed icon: the mean difference of a channel
# over all pixels, in levels. Another Debian's Pillow and numpy round a few edge pixels
# otherwise (Debian 13's and testing's: at most 10 levels at a pixel, a mean of 0.004), while
# an icon of another design differs over whole areas.
ICON_TOLERANCE = 0.05


def pixel_difference(path, other):
    """The mean difference between two pictures' pixels, in levels, of the channel where it
    is largest; 255 where their sizes or modes differ."""
    from PIL import Image, ImageChops, ImageStat
    with Image.open(path) as first, Image.open(other) as second:
        if first.size != second.size or first.mode != second.mode:
            return 255
        return max(ImageStat.Stat(ImageChops.difference(first, second)).mean)


def png_size(path):
    """A PNG's width and height, from its header."""
    with open(path, "rb") as file:
        head = file.read(24)
    return struct.unpack(">II", head[16:24])


class StampBuild(unittest.TestCase):
    """The stage as scripts/package-web.sh leaves it: the page with Emscripten's script tag,
    the game's three files, the service worker's template and a licence."""

    def stage(self, js=b"var Module;", wasm=b"\0asm\1\0\0\0", data=b"assets"):
        folder = tempfile.mkdtemp(prefix="plumadrift-stage-")
        self.addCleanup(shutil.rmtree, folder)
        os.makedirs(os.path.join(folder, "licenses"))
        with open(os.path.join(WEB, "shell.html"), encoding="utf-8") as shell:
            page = shell.read().replace("{{{ SCRIPT }}}", make_zip.SCRIPT_TAG)
        files = {"index.html": page.encode(), "plumadrift.js": js, "plumadrift.wasm": wasm,
                 "plumadrift.data": data, "licenses/plumadrift-COPYING.txt": b"GPL-3"}
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(content)
        shutil.copy(os.path.join(WEB, "service-worker.js"), folder)
        return folder

    def test_the_games_files_are_named_by_the_hash_and_the_page_follows(self):
        stage = self.stage()
        build = make_zip.stamp_build(stage)
        self.assertRegex(build, r"^[0-9a-f]{16}$")
        names = sorted(os.listdir(stage))
        self.assertEqual([n for n in names if n.startswith("plumadrift")],
                         [f"plumadrift.{build}.data", f"plumadrift.{build}.js",
                          f"plumadrift.{build}.wasm"])
        with open(os.path.join(stage, "index.html"), encoding="utf-8") as page:
            scripts = re.findall(r'<script[^>]* src="([^"]+)"', page.read())
        self.assertEqual(scripts, [f"plumadrift.{build}.js"])

    def test_a_change_in_any_of_the_three_files_changes_the_hash(self):
        first = make_zip.stamp_build(self.stage())
        self.assertEqual(make_zip.stamp_build(self.stage()), first, "same files, other hash")
        for changed in ({"js": b"var Module = 1;"}, {"wasm": b"\0asm\2\0\0\0"},
                        {"data": b"assets!"}):
            with self.subTest(changed=list(changed)):
                self.assertNotEqual(make_zip.stamp_build(self.stage(**changed)), first)

    def test_the_service_worker_keeps_every_file_under_the_build(self):
        stage = self.stage()
        build = make_zip.stamp_build(stage)
        with open(os.path.join(stage, "service-worker.js"), encoding="utf-8") as worker:
            text = worker.read()
        self.assertNotIn("@", text)
        self.assertIn(f'const BUILD = "{build}";', text)
        kept = json.loads(re.search(r"const FILES = (\[.*?\]);", text, re.S).group(1))
        self.assertEqual(kept, ["index.html", "licenses/plumadrift-COPYING.txt",
                                f"plumadrift.{build}.data", f"plumadrift.{build}.js",
                                f"plumadrift.{build}.wasm"])

    def test_a_page_without_the_script_tag_stops_the_zip(self):
        stage = self.stage()
        with open(os.path.join(stage, "index.html"), "w", encoding="utf-8") as page:
            page.write('<script src="game.js"></script>')
        with self.assertRaises(SystemExit) as stop:
            make_zip.stamp_build(stage)
        self.assertIn("index.html", str(stop.exception))

    def test_the_same_stage_packs_to_the_same_bytes(self):
        packed = []
        for _ in range(2):
            stage = self.stage()
            make_zip.stamp_build(stage)
            out = os.path.join(stage, "..", os.path.basename(stage) + ".zip")
            self.addCleanup(os.unlink, out)
            make_zip.windows_zip.write_zip(out, None, make_zip.windows_zip.members(stage),
                                           1700000000)
            with open(out, "rb") as file:
                packed.append(file.read())
        self.assertEqual(packed[0], packed[1])


class HomeScreen(unittest.TestCase):
    def test_the_manifest_gives_a_fullscreen_landscape_game_with_its_icons(self):
        with open(os.path.join(WEB, "manifest.json"), encoding="utf-8") as file:
            manifest = json.load(file)
        self.assertEqual(manifest["name"], "Plumadrift")
        self.assertEqual(manifest["display"], "fullscreen")
        self.assertEqual(manifest["orientation"], "landscape")
        sizes = {}
        for icon in manifest["icons"]:
            path = os.path.join(ICONS, icon["src"])
            self.assertTrue(os.path.isfile(path), icon["src"])
            width, height = png_size(path)
            self.assertEqual(icon["sizes"], f"{width}x{height}")
            sizes[width] = icon["src"]
        self.assertLessEqual({192, 512}, set(sizes))

    def test_the_page_names_the_manifest_and_the_touch_icon(self):
        with open(os.path.join(WEB, "shell.html"), encoding="utf-8") as shell:
            page = shell.read()
        self.assertIn('<link rel="manifest" href="manifest.json">', page)
        touch = re.search(r'<link rel="apple-touch-icon" href="([^"]+)">', page).group(1)
        self.assertEqual(png_size(os.path.join(ICONS, touch)), (180, 180))
        self.assertIn('<meta name="apple-mobile-web-app-capable" content="yes">', page)

    def test_the_committed_icons_are_the_games_design_drawn_again(self):
        try:
            import make_icons
        except ImportError as missing:
            self.skipTest(f"no {missing.name} to draw the icons with")
        fresh = tempfile.mkdtemp(prefix="plumadrift-icons-")
        self.addCleanup(shutil.rmtree, fresh)
        make_icons.draw(fresh)
        self.assertEqual(sorted(os.listdir(fresh)), sorted(os.listdir(ICONS)))
        for name in os.listdir(fresh):
            with self.subTest(name):
                self.assertLessEqual(
                    pixel_difference(os.path.join(fresh, name), os.path.join(ICONS, name)),
                    ICON_TOLERANCE, "run make_icons.py again")


if __name__ == "__main__":
    unittest.main()
