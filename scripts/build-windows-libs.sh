#!/usr/bin/env bash
# Builds the libraries the game needs on 64-bit Windows (SDL2, SDL2_image, SDL2_mixer,
# SDL2_ttf, FreeType and pixman) with Debian's MinGW-w64 cross compiler, from Debian 12's own
# source packages, into $PLUMADRIFT_CI_CACHE/windows/prefix (/var/cache/plumadrift-ci by
# default): the DLLs in bin/, headers, import libraries, pkg-config files and CMake packages,
# and each library's licence texts in share/licenses/. GoogleTest, for the in-process tests
# under wine, goes beside it into $PLUMADRIFT_CI_CACHE/windows/test-prefix, kept and built
# again on its own (scripts/googletest.sh); with --shipped, only what the zip ships is built,
# and GoogleTest is left as it is. cmake/windows-toolchain.cmake builds against both. How the
# sources are fetched, checked and kept, and when the libraries are built again:
# scripts/debian-sources.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/cache.sh
source scripts/cache.sh
# shellcheck source=scripts/debian-sources.sh
source scripts/debian-sources.sh
# shellcheck source=scripts/googletest.sh
source scripts/googletest.sh

scripts/setup.sh windows

# Bump when the way the libraries are built changes, so that a kept prefix is rebuilt. SDL's
# recorded configure answers are part of the recipe too.
recipe=4
checks=scripts/windows/sdl2-checks.cmake
# Debian 12's versions, whichever Debian the machine runs.
suite=bookworm
packages=(freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf pixman)

jobs=$(nproc)
# Built in the background of CI's tests, which come first.
renice -n 10 -p $$ >/dev/null
host=x86_64-w64-mingw32
# The name the cache's folder has in what the compiler records of it.
mapped=/plumadrift-windows

# The libraries link libgcc statically, so that no compiler runtime DLL has to be shipped;
# pixman links all of it statically, as its thread-local variables bring in winpthread. No
# DLL carries the time it was linked, nor the folder it was built in (SDL's asserts keep
# __FILE__, debug records keep the folders): the cache's folder is mapped to one fixed name,
# so that libraries built anew from the same sources are the same bytes in any cache, and so
# is the zip that ships them. The prefix being built is where CMake finds the libraries built
# before; the links name its files by a path that is the same in any cache
# (cmake/windows-link.sh), since GNU ld orders a DLL's imports by those paths. (pixman, built
# by meson, links nothing of the prefix.)
windows_toolchain() {
  cat <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH "$staging" /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=$cache=$mapped")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=$cache=$mapped")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_C_LINKER_LAUNCHER "$PWD/cmake/windows-link.sh" "$staging")
set(CMAKE_CXX_LINKER_LAUNCHER "$PWD/cmake/windows-link.sh" "$staging")
EOF
}

libs_begin windows "the Windows libraries"
# GoogleTest for the in-process tests under wine first, in a prefix of its own: quick, and
# either found up to date or built.
if [[ "${1:-}" != --shipped ]]; then
  (build_googletest Windows 1 windows_toolchain)
fi
libs_sources "$suite" "$recipe $(sha256sum <"$checks" | cut -c1-16)" "${packages[@]}"
libs_unpack

# ---- the build -----------------------------------------------------------------------------

windows_toolchain >"$work/toolchain.cmake"
cat >"$work/meson-cross.ini" <<EOF
[binaries]
c = '$host-gcc-posix'
cpp = '$host-g++-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[built-in options]
c_args = ['-ffile-prefix-map=$cache=$mapped']
cpp_args = ['-ffile-prefix-map=$cache=$mapped']
c_link_args = ['-static-libgcc', '-static', '-Wl,--no-insert-timestamp']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
export PKG_CONFIG_LIBDIR=$staging/lib/pkgconfig PKG_CONFIG_PATH='' PKG_CONFIG_SYSROOT_DIR=''

cmake_library_windows() {
  cmake_library "$1" "$work/toolchain.cmake" "${@:2}"
}

cmake_library_windows freetype -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# The answers of SDL's configure for Debian 12's MinGW-w64 are recorded in $checks.
compiler="mingw-w64 gcc $(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)"
compiler+=", headers $(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
build_sdl "$checks" "$compiler" "$work/toolchain.cmake" -DSDL_SHARED=ON -DSDL_STATIC=OFF \
  -DSDL_TEST=OFF -DSDL_TESTS=OFF
# PNG and JPEG through stb_image (loading) and miniz and tiny_jpeg (saving), no libpng or
# libjpeg; the formats that would bring more third-party code are left out.
cmake_library_windows libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
# MP3 through the built-in dr_mp3 and WAV through SDL2_mixer's own reader; nothing else.
cmake_library_windows libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVPACK=OFF
cmake_library_windows libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
build_pixman "$work/meson-cross.ini" -Ddefault_library=shared

# ---- the licences --------------------------------------------------------------------------

copy_sdl_licenses
# SDL's hidapi, for gamepads over raw HID on Windows, carries a BSD-3 notice of its own.
cp "$work/src/libsdl2/src/hidapi/LICENSE-bsd.txt" "$licenses/SDL2/hidapi-LICENSE-bsd.txt"

# ---- the check and the move into place -----------------------------------------------------

# Every DLL imports only Windows' own DLLs and each other: no compiler runtime.
for dll in "$staging"/bin/*.dll; do
  while read -r import; do
    [[ -e "$staging/bin/$import" ]] && continue
    case ${import,,} in
      libgcc* | libstdc++* | libwinpthread*)
        fail "$(basename "$dll") needs the compiler's $import"
        ;;
    esac
  done < <($host-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p')
done

# No DLL or library names the folder it was built in: built in another cache, it would differ
# (scripts/test-windows.sh compares two caches' builds whole).
check_unnamed_folder "$staging"/bin/*.dll "$staging"/lib/*.a

libs_finish
echo "   $(cd "$prefix/bin" && echo *.dll)"
