"""The web zip's notices follow from what its link took: each linked component brings its
notices and no others, and an input that no component claims, or a notice that a linked
component lacks, stops the zip."""

import os
import tempfile
import unittest

import make_zip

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


if __name__ == "__main__":
    unittest.main()
