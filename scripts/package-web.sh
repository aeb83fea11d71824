#!/usr/bin/env bash
# Makes the zip any static web host serves as it is: dist/plumadrift-<version>-web.zip with
# index.html (the game's page) at its root, plumadrift.<hash>.js, .wasm and .data (assets/ and
# the face; <hash> is the build's content hash, so that no cache mixes two versions), the icon
# as plumadrift.png (the page's favicon), the home screen's icons and web app manifest, the
# service worker that keeps the game for offline play, a README.txt naming the commit it was
# built from and its source, and the licence of everything it ships in licenses/. The game is
# built with Debian's Emscripten against the libraries scripts/build-web-libs.sh builds from
# Debian's own sources (kept in $PLUMADRIFT_CI_CACHE/web), in build-web-release/. Which licences go in follows from what
# the link took (wasm-ld's trace): the game's, the face's, each library's and each part of
# Emscripten's runtime that the .wasm holds, and the zip is not made when one lacks its text.
# The same commit and the same libraries give the same bytes: every member carries the
# commit's time, in one order. PLUMADRIFT_WEB_BUILD names another build folder,
# PLUMADRIFT_WEB_DIST another folder for the zip.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
scripts/build-web-libs.sh

cache=${PLUMADRIFT_CI_CACHE:-/var/cache/plumadrift-ci}/web
build=${PLUMADRIFT_WEB_BUILD:-build-web-release}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/web-toolchain.cmake \
  -DPLUMADRIFT_WEB_PREFIX="$cache/prefix" -DCMAKE_BUILD_TYPE=Release \
  -DPLUMADRIFT_TESTS=OFF -DPLUMADRIFT_BENCHMARKS=OFF -DPLUMADRIFT_PROGRAM_TESTS=OFF >/dev/null
nice cmake --build "$build" -j 2

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=plumadrift-$version-web
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/$name
epoch=${SOURCE_DATE_EPOCH:-$(scripts/source-commit.sh --time)}

mkdir -p "$stage/licenses"
cp "$build/plumadrift.html" "$stage/index.html"
cp "$build/plumadrift.js" "$build/plumadrift.wasm" "$build/plumadrift.data" \
  "$build/plumadrift.png" "$stage/"
# A home-screen game on phones, playable offline (packaging/web/make_icons.py draws the icons).
cp src/platform/web/manifest.json src/platform/web/service-worker.js packaging/web/icons/*.png \
  "$stage/"

# The commit the zip is built from, and where its source is (GPL-3: the source goes with it).
commit=$(scripts/source-commit.sh)
cat >"$stage/README.txt" <<EOT
Plumadrift $version for web browsers

Built from commit $commit of Plumadrift's source.

Put every file here, as they are, on any static web host and open index.html through it
(a page opened from the disk cannot run the game). On a phone, "Add to Home Screen" keeps it
as a fullscreen game that also plays offline.

Plumadrift is free software under the GNU General Public License, version 3 or later
(licenses/plumadrift-COPYING.txt). Its corresponding source is
plumadrift-$version-source.tar.gz, published beside this zip. The licences of the libraries
and the face it holds are in licenses/.
EOT

# Every licence the page may need; packaging/web/make_zip.py keeps those of what was linked.
licenses=$work/licenses
mkdir -p "$licenses"
cp COPYING "$licenses/plumadrift-COPYING.txt"
cp /usr/share/doc/fonts-freefont-ttf/copyright "$licenses/freefont-copyright.txt"
for folder in "$cache/prefix/share/licenses"/*/; do
  library=$(basename "$folder")
  for text in "$folder"*; do
    base=$(basename "$text")
    cp "$text" "$licenses/$library-${base%.*}.txt"
  done
done
# Emscripten's runtime: its JavaScript and its own C code (Debian's copyright file holds the
# terms of every part), musl's libc, LLVM's libc++, libc++abi and compiler-rt (Apache 2.0
# with LLVM's exception, their authors in CREDITS.TXT) and dlmalloc (public domain).
emscripten=/usr/share/emscripten/system/lib
cp /usr/share/doc/emscripten/copyright "$licenses/emscripten-copyright.txt"
cp /usr/share/common-licenses/Apache-2.0 "$licenses/LLVM-Apache-2.0.txt"
cp "$emscripten/libc/musl/COPYRIGHT" "$licenses/musl-COPYRIGHT.txt"
for part in libcxx libcxxabi compiler-rt; do
  cp "$emscripten/$part/CREDITS.TXT" "$licenses/$part-CREDITS.txt"
done
sed -n '/This is a version (aka dlmalloc)/,/publicdomain\/zero/p' "$emscripten/dlmalloc.c" \
  >"$licenses/dlmalloc-notice.txt"
[[ -s "$licenses/dlmalloc-notice.txt" ]] || {
  echo "package-web: no notice in $emscripten/dlmalloc.c" >&2
  exit 1
}

dist=${PLUMADRIFT_WEB_DIST:-dist}
mkdir -p "$dist"
/usr/bin/python3 packaging/web/make_zip.py "$stage" "$licenses" "$build/plumadrift.inputs" \
  "$epoch" "$dist/$name.zip"
