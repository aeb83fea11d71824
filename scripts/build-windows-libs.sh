#!/usr/bin/env bash
# Builds the libraries the game needs on 64-bit Windows (SDL2, SDL2_image, SDL2_mixer,
# SDL2_ttf, FreeType, pixman, and GoogleTest for the tests) with Debian's MinGW-w64 cross
# compiler, from Debian 12's own source packages, into $PLUMADRIFT_CI_CACHE/windows/prefix
# (/var/cache/plumadrift-ci by default): the DLLs in bin/, headers, import libraries,
# pkg-config files and CMake packages, and each library's licence texts in share/licenses/.
# cmake/windows-toolchain.cmake builds against it.
#
# The sources come from the mirror the machine's apt already uses, through an apt list, state
# and cache of our own in the cache folder (the system's apt lists stay as they are); apt
# checks the mirror's signed index and every file's checksum. The prefix records the source
# versions it was built from: a second run with the same versions only asks the mirror, and a
# new version rebuilds everything into prefix.new, which replaces the prefix once complete.
# The build's output goes to build.log beside the prefix; its end is shown when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/cache.sh
source scripts/cache.sh

scripts/setup.sh windows

# Bump when the way the libraries are built changes, so that a kept prefix is rebuilt.
recipe=3
# Debian 12's versions, whichever Debian the machine runs.
suite=bookworm
packages=(freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf pixman googletest)

cache=$cache_root/windows
prefix=$cache/prefix
work=$cache/work
log=$cache/build.log
jobs=$(nproc)
host=x86_64-w64-mingw32
# The name the cache's folder has in what the compiler records of it.
mapped=/plumadrift-windows

fail() {
  echo "build-windows-libs: $*" >&2
  exit 1
}

[[ $(id -u) == 0 || -w "$cache_root" ]] ||
  fail "needs root, or a writable PLUMADRIFT_CI_CACHE (now $cache_root)"
mkdir -p "$cache"
cache_lock windows

# ---- the sources ---------------------------------------------------------------------------

apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/sources"
mirror=$(mirror_uri)
for dist in "$suite" "$suite-updates"; do
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $dist main"
done >"$apt_dir/sources.list"
apt_private=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o Dir::State::status=/dev/null
)
# apt fetches as the unprivileged _apt where that user can write.
if [[ $(id -u) == 0 ]] && id _apt >/dev/null 2>&1; then
  chown _apt "$apt_dir/lists/partial" "$cache/sources"
fi

if ! apt-get "${apt_private[@]}" update -qq --error-on=any >"$apt_dir/update.log" 2>&1; then
  cat "$apt_dir/update.log" >&2
  if [[ -e "$prefix/.plumadrift-sources" ]]; then
    echo "build-windows-libs: cannot reach the Debian mirror $mirror; keeping $prefix" >&2
    exit 0
  fi
  fail "cannot fetch the source index of $suite from the Debian mirror $mirror"
fi

# Each file of each source package as "package name TYPE:checksum" (SHA256 from Debian's
# mirrors), from the mirror's signed index.
# apt-get source picks the newest version in the suite and its updates.
files=$(for package in "${packages[@]}"; do
  apt-get "${apt_private[@]}" source --print-uris -qq "$package" 2>/dev/null |
    awk -v p="$package" '/^'\''/ { print p, $2, $4 }'
done)
for package in "${packages[@]}"; do
  grep -q "^$package .*\.dsc " <<<"$files" || fail "the mirror $mirror has no source package $package in $suite"
done
wanted=$(printf 'recipe %s\n' "$recipe"; awk '$2 ~ /\.dsc$/ { print $2 }' <<<"$files")

if [[ "$(cat "$prefix/.plumadrift-sources" 2>/dev/null)" == "$wanted" ]]; then
  echo "== the Windows libraries in $prefix are up to date"
  exit 0
fi

echo "== building the Windows libraries into $prefix from:"
awk '$2 ~ /\.dsc$/ { print "   " $2 }' <<<"$files"
started=$SECONDS
: >"$log"

# Fetches the source packages into the kept sources folder (files already there with the right
# checksum are not fetched again) and forgets the files of versions no longer wanted.
cd "$cache/sources"
for package in "${packages[@]}"; do
  # A file missing on the mirror fails the whole package; what is missing is sorted out below.
  apt-get "${apt_private[@]}" source --download-only -qq "$package" >>"$log" 2>&1 || true
done
for file in *; do
  [[ -e "$file" ]] || continue
  awk '{ print $2 }' <<<"$files" | grep -qxF -- "$file" || rm -f -- "$file"
done
cd - >/dev/null

# The SHA-256 a .dsc gives for one of its files.
dsc_sha256() {
  awk -v name="$2" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 == name { print $1 }' "$1"
}

# Unpacks a source package into $work/src/PACKAGE with Debian's changes. When the mirror lacks
# only the Debian part (.debian.tar.* or .diff.gz), the upstream tarball is unpacked alone,
# after its checksum is checked against the .dsc.
unpack() {
  local package=$1 dsc missing=() name hash sum orig
  dsc=$(awk -v p="$package" '$1 == p && $2 ~ /\.dsc$/ { print $2 }' <<<"$files")
  while read -r _ name hash; do
    if [[ ! -e "$cache/sources/$name" ]]; then
      missing+=("$name")
      continue
    fi
    sum=${hash%%:*}
    if [[ "$("${sum,,}sum" <"$cache/sources/$name" | cut -d' ' -f1)" != "${hash#*:}" ]]; then
      fail "$name does not match the mirror's index"
    fi
  done < <(awk -v p="$package" '$1 == p' <<<"$files")
  if ((${#missing[@]} == 0)); then
    dpkg-source --no-copy -x "$cache/sources/$dsc" "$work/src/$package" >>"$log" 2>&1 ||
      fail "cannot unpack $dsc (log: $log)"
    return
  fi
  for name in "${missing[@]}"; do
    [[ $name == *.debian.tar.* || $name == *.diff.gz ]] ||
      fail "the mirror $mirror lacks $name of $package"
  done
  echo "   the mirror lacks ${missing[*]}: building $package from its upstream source alone"
  orig=$(grep -o '[^ ]*\.orig\.tar\.[a-z0-9]*$' "$cache/sources/$dsc" | sort -u | head -n1)
  [[ -n "$orig" && -e "$cache/sources/$orig" ]] || fail "no upstream tarball of $package"
  hash=$(dsc_sha256 "$cache/sources/$dsc" "$orig")
  [[ -n "$hash" && "$(sha256sum <"$cache/sources/$orig" | cut -d' ' -f1)" == "$hash" ]] ||
    fail "$orig does not match $dsc"
  mkdir -p "$work/src/$package"
  tar -xf "$cache/sources/$orig" -C "$work/src/$package" --strip-components=1
}

remove_tree "$work"
mkdir -p "$work/src" "$work/build"
for package in "${packages[@]}"; do
  unpack "$package"
done

# ---- the build -----------------------------------------------------------------------------

staging=$prefix.new
remove_tree "$staging"
mkdir -p "$staging"

# Shows the end of the log and stops when a step fails.
logged() {
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$what failed (log: $log)"
  fi
}

# The libraries link libgcc statically, so that no compiler runtime DLL has to be shipped;
# pixman links all of it statically, as its thread-local variables bring in winpthread. No
# DLL carries the time it was linked, nor the folder it was built in (SDL's asserts keep
# __FILE__, debug records keep the folders): the cache's folder is mapped to one fixed name,
# so that libraries built anew from the same sources are the same bytes in any cache, and so
# is the zip that ships them.
cat >"$work/toolchain.cmake" <<EOF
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
EOF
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

cmake_library() {
  local package=$1
  shift
  echo "   $package"
  logged "configuring $package" cmake -S "$work/src/$package" -B "$work/build/$package" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$staging" "$@"
  logged "building $package" cmake --build "$work/build/$package" -j "$jobs"
  logged "installing $package" cmake --install "$work/build/$package"
}

cmake_library freetype -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_library libsdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF
# PNG and JPEG through stb_image (loading) and miniz and tiny_jpeg (saving), no libpng or
# libjpeg; the formats that would bring more third-party code are left out.
cmake_library libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
# MP3 through the built-in dr_mp3 and WAV through SDL2_mixer's own reader; nothing else.
cmake_library libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS= -DSDL2MIXER_WAVPACK=OFF
cmake_library libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
echo "   pixman"
logged "configuring pixman" meson setup "$work/build/pixman" "$work/src/pixman" \
  --cross-file "$work/meson-cross.ini" --prefix "$staging" --libdir lib --buildtype release \
  -Ddefault_library=shared -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled \
  -Dtimers=false -Dgnuplot=false
logged "building pixman" ninja -C "$work/build/pixman" -j "$jobs"
logged "installing pixman" meson install -C "$work/build/pixman"
# Static, for the test programs only.
cmake_library googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

# The files name the folder they were installed into; they are used from the final one.
grep -rlI --null -F "$staging" "$staging" | xargs -0 -r sed -i "s|$staging|$prefix|g"
find "$staging" -name '*.la' -delete

# ---- the licences --------------------------------------------------------------------------

licenses=$staging/share/licenses
# Copies the lines of a source file from the first matching START to the next matching END.
excerpt() {
  local file=$1 start=$2 end=$3 out=$4
  sed -n "/$start/,/$end/p" "$file" >"$out"
  [[ -s "$out" ]] || fail "no licence text in $file"
}
copy_license() {
  local package=$1 name=$2
  shift 2
  mkdir -p "$licenses/$name"
  cp "$@" "$licenses/$name/"
  # How Debian describes the source package's copyright, where the mirror had it.
  if [[ -e "$work/src/$package/debian/copyright" ]]; then
    cp "$work/src/$package/debian/copyright" "$licenses/$name/debian-copyright"
  fi
}
src=$work/src
copy_license libsdl2 SDL2 "$src/libsdl2/LICENSE.txt"
# SDL's YUV converter and its hidapi carry BSD-3 notices of their own, which must travel with
# the binary; SDL's LICENSE.txt does not hold them.
cp "$src/libsdl2/src/video/yuv2rgb/LICENSE" "$licenses/SDL2/yuv2rgb-LICENSE.txt"
cp "$src/libsdl2/src/hidapi/LICENSE-bsd.txt" "$licenses/SDL2/hidapi-LICENSE-bsd.txt"
# So does its maths library, from Sun's: the notice that each of its files keeps.
excerpt "$src/libsdl2/src/libm/e_exp.c" 'Copyright (C) 1993 by Sun' 'is preserved' \
  "$licenses/SDL2/libm-LICENSE.txt"
copy_license libsdl2-image SDL2_image "$src/libsdl2-image/LICENSE.txt"
excerpt "$src/libsdl2-image/stb_image.h" '^This software is available under 2 licenses' '^\*\/' \
  "$licenses/SDL2_image/stb_image-LICENSE.txt"
excerpt "$src/libsdl2-image/miniz.h" 'This is free and unencumbered software' 'unlicense\.org' \
  "$licenses/SDL2_image/miniz-LICENSE.txt"
excerpt "$src/libsdl2-image/tiny_jpeg.h" '==== License ====' '^ \*\/' \
  "$licenses/SDL2_image/tiny_jpeg-LICENSE.txt"
copy_license libsdl2-mixer SDL2_mixer "$src/libsdl2-mixer/LICENSE.txt"
cp "$src/libsdl2-mixer/src/codecs/dr_libs/LICENSE" "$licenses/SDL2_mixer/dr_mp3-LICENSE.txt"
copy_license libsdl2-ttf SDL2_ttf "$src/libsdl2-ttf/LICENSE.txt"
copy_license freetype freetype "$src/freetype/LICENSE.TXT" "$src/freetype/docs/FTL.TXT" \
  "$src/freetype/docs/GPLv2.TXT"
# Its BDF and PCF drivers are under MIT-like licences whose notices their READMEs hold.
cp "$src/freetype/src/bdf/README" "$licenses/freetype/bdf-README.txt"
cp "$src/freetype/src/pcf/README" "$licenses/freetype/pcf-README.txt"
copy_license pixman pixman "$src/pixman/COPYING"
copy_license googletest googletest "$src/googletest/LICENSE"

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

# No DLL or library names the folder it was built in, as text or as Windows' UTF-16: built in
# another cache, it would differ (scripts/test-windows.sh compares two caches' builds whole).
/usr/bin/python3 - "$cache" "$staging"/bin/*.dll "$staging"/lib/*.a <<'PY' || fail "a library names the folder it was built in"
import os, sys
folder = sys.argv[1]
named = [path for path in sys.argv[2:]
         if any(form in open(path, "rb").read()
                for form in (folder.encode(), folder.encode("utf-16-le")))]
for path in named:
    print(f"build-windows-libs: {os.path.basename(path)} names {folder}", file=sys.stderr)
sys.exit(1 if named else 0)
PY

echo "$wanted" >"$staging/.plumadrift-sources"
remove_tree "$prefix"
mv "$staging" "$prefix"
remove_tree "$work"
echo "== built the Windows libraries in $((SECONDS - started)) s: $(cd "$prefix/bin" && echo *.dll)"
