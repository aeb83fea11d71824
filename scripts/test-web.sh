#!/usr/bin/env bash
# The game in a web page, tested as a player meets it: the web zip made by
# scripts/package-web.sh (against the libraries that scripts/build-web-libs.sh builds from
# Debian's sources, kept in $PLUMADRIFT_CI_CACHE), unpacked and served by a plain static
# server on this machine, and opened in Debian's headless Chromium through its WebDriver
# (tests/web/): the zip's contents, the page's menu against the Linux build's, the pacing of
# play and pause with the browser's frame rate limited and not, steering by keys and touch,
# pausing, the page's keys, sound, failures and requests; and the zip packed again in another
# build folder, which must give the same bytes. Nothing downloads a browser. First, the
# in-process tests built with Emscripten in build-web/ and run under node (tests/node/page.js;
# which of them are left out there, and why: cmake/web_tests.cmake and tests/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
scripts/setup.sh web-test
scripts/build-web-libs.sh

jobs=$(nproc)

echo "== the in-process tests under node"
cache=${PLUMADRIFT_CI_CACHE:-/var/cache/plumadrift-ci}/web
cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/web-toolchain.cmake \
  -DPLUMADRIFT_WEB_PREFIX="$cache/prefix" -DPLUMADRIFT_TESTS=ON -DPLUMADRIFT_BENCHMARKS=OFF \
  -DPLUMADRIFT_PROGRAM_TESTS=OFF -DPLUMADRIFT_WERROR=ON >/dev/null
nice cmake --build build-web -j 2 --target unit_tests game_tests
(cd build-web && ctest -L in_process -j 2 --output-on-failure)

echo "== the zip"
scripts/package-web.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web-release/CMakeCache.txt)
zip=$PWD/dist/plumadrift-$version-web.zip

echo "== the Linux game, whose menu the page must match"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_WERROR=ON >/dev/null
nice cmake --build build -j "$jobs" --target plumadrift xprobe

echo "== the page in headless Chromium"
top=$PWD
(
  cd tests/web
  PLUMADRIFT_WEB_ZIP=$zip PLUMADRIFT_SOURCE_DIR=$top \
    PLUMADRIFT_EXE=$top/build/plumadrift PLUMADRIFT_XPROBE=$top/build/tests/program/xprobe \
    PLUMADRIFT_WEB_REBUILD=$top/build-web-release-again \
    PLUMADRIFT_SCREENSHOTS=$top/build-web-release/screenshots PYTHONDONTWRITEBYTECODE=1 \
    timeout --kill-after=30 1800 /usr/bin/python3 -m unittest -v zip_test page_test
)
