#!/usr/bin/env bash
# Makes the zip a Windows player unpacks and plays: dist/plumadrift-<version>-windows-x64.zip
# with plumadrift.exe, the DLLs it loads and no others (both stripped), assets/, the face,
# README.txt (which names the commit and its source archive, scripts/package-source.sh's
# plumadrift-<version>-source.tar.gz, published beside the zip) and the licence of everything
# it ships, which packaging/notices.py checks against what the program and the DLLs link. The
# game is cross-built with Debian's MinGW-w64 against the libraries
# scripts/build-windows-libs.sh builds from Debian's own sources (kept in
# $PLUMADRIFT_CI_CACHE/windows), in build-windows-release/. The same commit and the same
# libraries give the same bytes: every member carries the commit's time, in one order.
# PLUMADRIFT_WINDOWS_BUILD names another build folder, PLUMADRIFT_WINDOWS_DIST another folder
# for the zip.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
scripts/build-windows-libs.sh --shipped

cache=${PLUMADRIFT_CI_CACHE:-/var/cache/plumadrift-ci}/windows
build=${PLUMADRIFT_WINDOWS_BUILD:-build-windows-release}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
  -DPLUMADRIFT_WINDOWS_PREFIX="$cache/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DPLUMADRIFT_TESTS=OFF -DPLUMADRIFT_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=plumadrift-$version-windows-x64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/$name
# The commit the zip is built from, which its README names beside its source archive, and its
# time, in a checkout or in the unpacked source archive.
commit=$(scripts/source-commit.sh)
epoch=${SOURCE_DATE_EPOCH:-$(scripts/source-commit.sh --time)}
# strip writes the time it runs into the PE header of the .exe, unless SOURCE_DATE_EPOCH
# gives it one: the commit's.
SOURCE_DATE_EPOCH=$epoch cmake --install "$build" --prefix "$stage" --strip >/dev/null

# The player's notes with Windows' line ends; the licences of the game, its face and every
# library built into the DLLs.
sed "s/@VERSION@/$version/; s/@COMMIT@/$commit/; s/\$/\r/" packaging/windows/README.txt \
  >"$stage/README.txt"
mkdir -p "$stage/licenses"
sed 's/$/\r/' COPYING >"$stage/licenses/plumadrift-COPYING.txt"
sed 's/$/\r/' /usr/share/doc/fonts-freefont-ttf/copyright >"$stage/licenses/freefont-copyright.txt"
for folder in "$cache/prefix/share/licenses"/*/; do
  library=$(basename "$folder")
  for text in "$folder"*; do
    base=$(basename "$text")
    sed 's/$/\r/' "$text" >"$stage/licenses/$library-${base%.*}.txt"
  done
done
# The compiler's runtime pieces linked statically: MinGW-w64's runtime, winpthreads, libgcc,
# libstdc++ and libssp.
/usr/bin/python3 packaging/windows/runtime_notices.py "$stage/licenses"

dist=${PLUMADRIFT_WINDOWS_DIST:-dist}
mkdir -p "$dist"
/usr/bin/python3 packaging/windows/make_zip.py "$stage" "$build/plumadrift.exe" \
  "$cache/prefix/bin" x86_64-w64-mingw32- "$epoch" "$dist/$name.zip"
