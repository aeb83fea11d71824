"""Configures of the game's source tree: the least library versions and the warnings option."""

import json
import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ["PLUMADRIFT_SOURCE_DIR"]
CXX = os.environ.get("PLUMADRIFT_CXX", "c++")
CMAKE = os.environ.get("PLUMADRIFT_CMAKE", "cmake")


def configure(build, *options, env=None):
    """Runs one configure of the source tree into `build`; returns the finished process."""
    return subprocess.run(
        [CMAKE, "-S", SOURCE, "-B", build, f"-DCMAKE_CXX_COMPILER={CXX}", *options],
        env={**os.environ, **(env or {})},
        capture_output=True,
        text=True,
        timeout=240,
    )


def configure_game_alone(folder, env):
    """A configure of the game without its tests and benchmarks, into a build folder inside
    `folder`."""
    return configure(os.path.join(folder, "build"), "-DPLUMADRIFT_TESTS=OFF",
                     "-DPLUMADRIFT_BENCHMARKS=OFF", env=env)


def write_pc(folder, module, version):
    """A pkg-config file that claims `module` at `version`, with nothing to link."""
    with open(os.path.join(folder, f"{module}.pc"), "w") as pc:
        pc.write(f"Name: {module}\nDescription: an old {module}\nVersion: {version}\n")


def write_cmake_package(folder, package, version):
    """A CMake package configuration that claims `package` at `version` and defines nothing."""
    with open(os.path.join(folder, f"{package}Config.cmake"), "w") as config:
        config.write("# An old package, defining nothing.\n")
    with open(os.path.join(folder, f"{package}ConfigVersion.cmake"), "w") as config:
        config.write(
            f'set(PACKAGE_VERSION "{version}")\n'
            "set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
        )


class LeastVersions(unittest.TestCase):
    """An older library stops the configure with one error that names it, its least version
    and the version found."""

    # module or CMake package, version claimed, words the message must hold
    OLD_PKG_CONFIG = [
        ("sdl2", "2.0.20", "SDL2 2.26.0 or newer", "libsdl2-dev"),
        ("SDL2_image", "2.0.1", "SDL2_image 2.0.2 or newer", "libsdl2-image-dev"),
        ("SDL2_mixer", "2.0.4", "SDL2_mixer 2.6.0 or newer", "libsdl2-mixer-dev"),
        ("SDL2_ttf", "2.0.11", "SDL2_ttf 2.0.12 or newer", "libsdl2-ttf-dev"),
        ("pixman-1", "0.16.6", "pixman 0.18.0 or newer", "libpixman-1-dev"),
        ("alsa", "0.9.8", "ALSA 1.0.0 or newer", "libasound2-dev"),
    ]
    OLD_CMAKE_PACKAGES = [
        ("GTest", "1.11.0", "GoogleTest 1.12.0 or newer", "libgtest-dev"),
        ("benchmark", "1.5.6", "Google Benchmark 1.6.0 or newer", "libbenchmark-dev"),
    ]

    def expect_one_error(self, result, *words):
        output = result.stdout + result.stderr
        self.assertNotEqual(result.returncode, 0, output)
        self.assertEqual(output.count("CMake Error"), 1, output)
        # CMake wraps long messages: compare with the line breaks taken out.
        joined = " ".join(output.split())
        for word in words:
            self.assertIn(word, joined)

    def test_an_old_library_found_by_pkg_config(self):
        for module, version, needed, package in self.OLD_PKG_CONFIG:
            with self.subTest(module=module), tempfile.TemporaryDirectory() as folder:
                write_pc(folder, module, version)
                result = configure_game_alone(folder, {"PKG_CONFIG_PATH": folder})
                self.expect_one_error(result, needed, f"found {version}", package)

    def test_a_missing_library(self):
        with tempfile.TemporaryDirectory() as folder:
            result = configure_game_alone(folder, {"PKG_CONFIG_LIBDIR": folder,
                                                   "PKG_CONFIG_PATH": ""})
            self.expect_one_error(result, "SDL2 2.26.0 or newer", "finds no sdl2", "libsdl2-dev")

    def test_an_old_test_or_benchmark_library(self):
        for package, version, needed, debian in self.OLD_CMAKE_PACKAGES:
            with self.subTest(package=package), tempfile.TemporaryDirectory() as folder:
                write_cmake_package(folder, package, version)
                result = configure(
                    os.path.join(folder, "build"),
                    f"-D{package}_DIR={folder}",
                    "-DPLUMADRIFT_PROGRAM_TESTS=OFF",
                )
                self.expect_one_error(result, needed, f"found {version}", debian)


class Warnings(unittest.TestCase):
    """Warnings are errors only with PLUMADRIFT_WERROR, and then in every file of ours."""

    def compile_lines(self, build, *options):
        result = configure(build, *options)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(build, "compile_commands.json")) as commands:
            return {entry["file"]: entry["command"] for entry in json.load(commands)}

    def test_the_default_build_never_makes_a_warning_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            lines = self.compile_lines(folder)
            self.assertTrue(lines)
            for file, command in lines.items():
                self.assertNotIn("-Werror", command, file)

    def test_the_option_makes_warnings_errors_in_every_file(self):
        with tempfile.TemporaryDirectory() as folder:
            lines = self.compile_lines(folder, "-DPLUMADRIFT_WERROR=ON")
            self.assertTrue(lines)
            for file, command in lines.items():
                self.assertIn("-Werror", command.split(), file)


if __name__ == "__main__":
    unittest.main()
