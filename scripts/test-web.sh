#!/usr/bin/env bash
# The game in a web page, tested as a player meets it: the web zip made by
# scripts/package-web.sh (against the libraries that scripts/build-web-libs.sh builds from
# Debian's sources, kept in $PLUMADRIFT_CI_CACHE), unpacked and served by a plain static
# server on this machine, and opened in three browser engines, each a Debian package driven by
# a well-kept library (tests/web/browser.py): Chromium headless through chromedriver and
# Selenium; Firefox ESR headless through WebDriver BiDi by puppeteer-core (from the npm
# registry, pinned in tests/web/package-lock.json and installed there by `npm ci`); and WebKit,
# Safari's engine, as WebKitGTK's MiniBrowser in an Xvfb through WebKitWebDriver and Selenium.
# Firefox and WebKit play their sound into a PulseAudio null sink the tests start. The same
# cases run in each (tests/web/page_test.py): the zip's contents, the page's menu against the
# Linux build's, the pacing of play and pause with the browser's frame rate limited and not,
# steering by keys and touch, pausing, the page's keys on a page that can scroll, fullscreen,
# sound, failures and requests, and the page in a frame of another origin's page; and the zip
# packed again in another build folder, which must give the same bytes. Nothing downloads a
# browser. First, the in-process tests built with Emscripten in build-web/ and run under node
# (tests/node/page.js; which of them are left out there, and why: cmake/web_tests.cmake and
# tests/CMakeLists.txt).
#
# Each engine's cases run in a process of their own, PLUMADRIFT_WEB_PARALLEL (1 unless set)
# at a time; PLUMADRIFT_WEB_ENGINES names the engines to run (all three unless set:
# "chromium firefox webkit"). Each engine's wall time is printed at its end.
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

echo "== what drives Firefox, from the npm registry"
(cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)

top=$PWD
engines=${PLUMADRIFT_WEB_ENGINES:-chromium firefox webkit}
parallel=${PLUMADRIFT_WEB_PARALLEL:-1}
logs=$top/build-web-release/engine-logs
rm -rf "$logs"
mkdir -p "$logs"
export PLUMADRIFT_WEB_ZIP=$zip PLUMADRIFT_SOURCE_DIR=$top \
  PLUMADRIFT_EXE=$top/build/plumadrift PLUMADRIFT_XPROBE=$top/build/tests/program/xprobe \
  PLUMADRIFT_WEB_REBUILD=$top/build-web-release-again \
  PLUMADRIFT_SCREENSHOTS=$top/build-web-release/screenshots PYTHONDONTWRITEBYTECODE=1

echo "== the zip's contents"
(cd tests/web && timeout --kill-after=30 1800 /usr/bin/python3 -m unittest -v zip_test)

# One engine's cases (the classes named after it) in a process of its own, its output kept
# and printed whole at its end with its wall time.
run_engine() {
  local engine=$1 class start status=0
  class=$(case $engine in chromium) echo Chromium ;; firefox) echo Firefox ;; webkit) echo WebKit ;;
    *) echo "unknown engine $engine" >&2; return 2 ;; esac)
  start=$(date +%s)
  (cd tests/web && timeout --kill-after=30 1800 /usr/bin/python3 -m unittest -v -k "$class" \
    page_test) >"$logs/$engine.log" 2>&1 || status=$?
  echo "== the page in $engine: $(($(date +%s) - start)) s, exit $status" >>"$logs/$engine.log"
  echo "$status" >"$logs/$engine.status"
  cat "$logs/$engine.log"
}

for engine in $engines; do
  while (($(jobs -rp | wc -l) >= parallel)); do
    wait -n || true
  done
  run_engine "$engine" &
done
wait
failed=()
for engine in $engines; do
  [[ "$(cat "$logs/$engine.status" 2>/dev/null)" == 0 ]] || failed+=("$engine")
done
if ((${#failed[@]})); then
  echo "test-web: the page failed in ${failed[*]}" >&2
  exit 1
fi
