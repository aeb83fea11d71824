#!/usr/bin/env bash
# Builds the libraries the game needs in a web page (SDL2, SDL2_image, SDL2_mixer, SDL2_ttf,
# FreeType and pixman) with Debian 12's Emscripten, from Debian 12's own source packages, into
# $PLUMADRIFT_CI_CACHE/web/prefix (/var/cache/plumadrift-ci by default): static .a libraries,
# headers, pkg-config files and CMake packages, and each library's licence texts in
# share/licenses/. cmake/web-toolchain.cmake builds against it. GoogleTest, for the tests run
# under node, goes beside it into $PLUMADRIFT_CI_CACHE/web/test-prefix, kept and built again on
# its own. How the sources are fetched, checked and kept, and when the libraries are built
# again: scripts/debian-sources.sh.
#
# SDL's window surface in the page is changed by scripts/web/sdl2-framebuffer.patch: the
# surface holds the canvas's own byte order, and an update puts only the rectangles it is
# given on the canvas. The objects name no folder of the cache, so the same sources give the
# same libraries wherever the cache lies. The build runs at a low priority on two jobs at most.
# (GoogleTest's part sets the cache's folders for itself in a subshell, on purpose.)
# shellcheck disable=SC2031
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/cache.sh
source scripts/cache.sh
# shellcheck source=scripts/debian-sources.sh
source scripts/debian-sources.sh
# shellcheck source=scripts/googletest.sh
source scripts/googletest.sh

scripts/setup.sh web

# Bump when the way the libraries are built changes, so that a kept prefix is rebuilt. The
# compiler's version, the patches to the sources and SDL's recorded configure answers are part
# of the recipe too.
recipe=2
# Debian 12's versions, whichever Debian the machine runs.
suite=bookworm
packages=(freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf pixman)
patches=(scripts/web/sdl2-framebuffer.patch)
checks=scripts/web/sdl2-checks.cmake
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)

jobs=2
renice -n 10 -p $$ >/dev/null

# Debian's emcc runs offline on the system's Python and node modules; its system libraries are
# prebuilt, and Emscripten's own ports (which download) are never asked for.
export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
emscripten_cmake=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

# The CMake toolchain file: the prefix being built is where CMake finds the libraries built
# before, and the objects carry the sources' paths (assertions name their file) under a name
# of their own, not the cache's folder (map_paths, set below); further C++ flags may be given.
web_toolchain() {
  cat <<EOF
include($emscripten_cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "$staging")
set(CMAKE_C_FLAGS_INIT "$map_paths")
set(CMAKE_CXX_FLAGS_INIT "$map_paths${1:+ $1}")
EOF
}

libs_begin web "the web libraries"
map_paths="-ffile-prefix-map=$cache=/plumadrift-web"
# GoogleTest for the in-process tests under node first, in a prefix of its own
# (scripts/googletest.sh): quick, and either found up to date or built. With C++ exceptions,
# which Emscripten leaves out unless asked: the tests end the game's endless screens by
# throwing out of them, through GoogleTest's frames; without threads, as the game's web build.
web_test_toolchain() {
  web_toolchain -fexceptions
}
(build_googletest web "1 emscripten $emscripten_version" web_test_toolchain \
  -Dgtest_disable_pthreads=ON)
libs_sources "$suite" \
  "$recipe emscripten $emscripten_version $(cat "${patches[@]}" "$checks" | sha256sum | cut -c1-16)" \
  "${packages[@]}"
patches=("${patches[@]/#/$PWD/}")
libs_unpack

# ---- the build -----------------------------------------------------------------------------

web_toolchain >"$work/toolchain.cmake"
cat >"$work/meson-cross.ini" <<EOF
[binaries]
c = 'emcc'
cpp = 'em++'
ar = 'emar'
pkgconfig = 'pkg-config'

[built-in options]
c_args = ['$map_paths']

[host_machine]
system = 'emscripten'
cpu_family = 'wasm32'
cpu = 'wasm32'
endian = 'little'
EOF
export PKG_CONFIG_LIBDIR=$staging/lib/pkgconfig PKG_CONFIG_PATH='' PKG_CONFIG_SYSROOT_DIR=''

cmake_library_web() {
  cmake_library "$1" "$work/toolchain.cmake" -DBUILD_SHARED_LIBS=OFF "${@:2}"
}

for patch in "${patches[@]}"; do
  logged "applying ${patch##*/}" patch -d "$work/src/libsdl2" -p1 --no-backup-if-mismatch -i "$patch"
done

cmake_library_web freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# SDL's own CMake build, without threads: the page runs the game on its one thread. Its
# configure, each link taking Emscripten seconds, took over ten minutes on a busy 2-core
# machine; Debian 12's Emscripten's answers are recorded in scripts/web/sdl2-checks.cmake.
build_sdl "$checks" "emscripten $emscripten_version" "$work/toolchain.cmake" \
  -DBUILD_SHARED_LIBS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
# PNG and JPEG through stb_image (loading) and miniz and tiny_jpeg (saving), no libpng or
# libjpeg; the formats that would bring more third-party code are left out.
cmake_library_web libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
# MP3 through the built-in dr_mp3 and WAV through SDL2_mixer's own reader; nothing else.
cmake_library_web libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVPACK=OFF
cmake_library_web libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
# The static SDL2_image, SDL2_mixer and SDL2_ttf install no pkg-config file; each gets one from
# its own template, naming what it needs in Requires, as nothing is linked dynamically here.
static_pc() {
  local package=$1 name=$2 requires=$3 version
  version=$(awk -v p="$package" '$1 == p && $2 ~ /\.dsc$/ { print $2 }' <<<"$files" |
    sed -E 's/^[^_]+_([0-9.]+).*/\1/')
  # shellcheck disable=SC2016 # the file's own ${prefix} and ${exec_prefix}
  sed -e "s|@prefix@|$staging|" -e 's|@exec_prefix@|${prefix}|' -e 's|@libdir@|${exec_prefix}/lib|' \
    -e 's|@includedir@|${prefix}/include|' -e "s|@VERSION@|$version|" \
    -e "s|^Requires: .*|Requires: $requires|" -e 's|@PC_REQUIRES@||' -e 's|@PC_LIBS@||' \
    "$work/src/$package/$name.pc.in" >"$staging/lib/pkgconfig/$name.pc"
}
static_pc libsdl2-image SDL2_image sdl2
static_pc libsdl2-mixer SDL2_mixer sdl2
static_pc libsdl2-ttf SDL2_ttf "sdl2 freetype2"

# pixman without threads (meson would build it for a page's worker threads, which needs
# shared memory that no plain web host gives) and without SIMD code, which Emscripten does not
# build.
sed -i "s/dependency('threads')/dependency('', required : false)/" "$work/src/pixman/meson.build"
build_pixman "$work/meson-cross.ini" -Ddefault_library=static -Dmmx=disabled -Dsse2=disabled \
  -Dssse3=disabled -Dvmx=disabled -Darm-simd=disabled -Dneon=disabled -Da64-neon=disabled \
  -Diwmmxt=disabled -Dmips-dspr2=disabled -Dloongson-mmi=disabled

# ---- the licences, the check and the move into place ---------------------------------------

copy_sdl_licenses

# Every library is a static archive with its pkg-config file, and none was built for threads.
for library in sdl2:SDL2 SDL2_image:SDL2_image SDL2_mixer:SDL2_mixer SDL2_ttf:SDL2_ttf \
  freetype2:freetype pixman-1:pixman-1; do
  [[ -e "$staging/lib/lib${library#*:}.a" ]] || fail "no static lib${library#*:}.a in $staging/lib"
  [[ -e "$staging/lib/pkgconfig/${library%%:*}.pc" ]] || fail "no ${library%%:*}.pc in $staging/lib"
done
# No library names the folder it was built in: built in another cache, it would differ.
check_unnamed_folder "$staging"/lib/*.a
if grep -rlq -e '-pthread' -e '-sUSE_PTHREADS' "$staging/lib/pkgconfig"; then
  fail "a pkg-config file asks for threads: $(grep -rl -e '-pthread' "$staging/lib/pkgconfig")"
fi

libs_finish
