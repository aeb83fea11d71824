#!/usr/bin/env bash
# Cross-builds the game and its in-process tests for 64-bit Windows in build-windows/, with
# Debian's MinGW-w64 compiler and warnings as errors, against the libraries that
# scripts/build-windows-libs.sh builds from Debian's sources (kept in $PLUMADRIFT_CI_CACHE),
# and runs the in-process tests under wine, in a wine prefix made for the run under a virtual
# X server. Then it packs the zip (scripts/package-windows.sh) and runs the game from it under
# wine in the same prefix, beside the Linux build for the picture the game should show
# (tests/program/windows_test.py). The libraries are built a second time in another cache, to
# check that the zip's bytes do not depend on the cache's folder. Whatever happens, the run
# ends with its wine server stopped and its prefix removed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
scripts/setup.sh test
scripts/build-windows-libs.sh
# The shipped libraries once more in a second cache, in another folder: the zip's test checks
# that both give the same bytes. Kept like the first, it is built again only when they are.
# Its folder sorts before /usr, the first's after: GNU ld orders a DLL's imports by the paths
# of the libraries it links, which must not show in the bytes (cmake/windows-link.sh).
# PLUMADRIFT_CI_SECOND_CACHE names another folder (scripts/test.sh builds it too).
other_cache=${PLUMADRIFT_CI_SECOND_CACHE:-/opt/plumadrift-ci-second}
PLUMADRIFT_CI_CACHE=$other_cache scripts/build-windows-libs.sh --shipped

prefix=${PLUMADRIFT_CI_CACHE:-/var/cache/plumadrift-ci}/windows/prefix
jobs=$(nproc)

temp=$(mktemp -d "${TMPDIR:-/tmp}/plumadrift-wine.XXXXXX")
xvfb=
cleanup() {
  # The prefix's wine server and every program still running in it.
  if [[ -d "${WINEPREFIX:-}" ]]; then
    timeout 30 wineserver -k 2>/dev/null || true
  fi
  if [[ -n "$xvfb" ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf --one-file-system "$temp"
}
trap cleanup EXIT

export WINEPREFIX=$temp/prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No .NET or web-browser engine: wine would offer to download them in a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml=d"
export PLUMADRIFT_WINE_TIMEOUT=300

# A display of its own of the size given, on which the prefix's wine server is started, and
# wineboot run: with -i it makes the prefix, without it starts wine's desktop process again.
# Xvfb writes the number of the display it takes to fd 3. Wine keeps the screen size of the
# display its server's first program met for every later program, on whatever display they
# draw: a new size takes a new server.
start_wine() {
  if [[ -n "$xvfb" ]]; then
    timeout 30 wineserver -k 2>/dev/null || true
    timeout 30 wineserver -w 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
  fi
  rm -f "$temp/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$1x24" 3>"$temp/display" >"$temp/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s "$temp/display" ]] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$temp/xvfb.log" >&2; exit 1; }
    sleep 0.1
  done
  DISPLAY=":$(cat "$temp/display")"
  export DISPLAY
  # Started here, not by the first test: a wine server started inside ctest would keep ctest's
  # output pipe open, and ctest would wait for it to the end. It must not hold ours either.
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  # wineboot has its say even with WINEDEBUG=-all; only a failure shows it.
  if ! cmake/wine-run.sh wineboot "${@:2}" >"$temp/wineboot.log" 2>&1; then
    cat "$temp/wineboot.log" >&2
    echo "test-windows: wineboot failed in the wine prefix" >&2
    exit 1
  fi
}

echo "== a wine prefix in $WINEPREFIX"
start_wine 1280x800 -i
# A crash prints its backtrace and ends the program instead of opening a dialog that waits.
cmake/wine-run.sh reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
  >/dev/null

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
  -DPLUMADRIFT_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_WERROR=ON \
  -DPLUMADRIFT_PROGRAM_TESTS=OFF -DPLUMADRIFT_BENCHMARKS=OFF >/dev/null
cmake --build build-windows -j "$jobs"

echo "== in-process tests, Windows under wine"
ctest --test-dir build-windows --output-on-failure -j "$jobs" -L in_process

echo "== the zip"
scripts/package-windows.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows-release/CMakeCache.txt)
zip=$PWD/dist/plumadrift-$version-windows-x64.zip

echo "== the Linux game, whose menu the Windows one must match"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target plumadrift xprobe

echo "== the game from its zip, under wine"
# The prefix stays that of the in-process tests, and its server is started anew on a screen
# of the size of the tests' own X servers (tests/program/harness.py), where the game's window
# has room for the game's own size. The server stays up for all the tests: warm, every start
# is quick. Each test stops wine itself; the timeout is for a run that hangs all the same.
start_wine 1600x1200
top=$PWD
(
  cd tests/program
  PLUMADRIFT_WINDOWS_ZIP=$zip PLUMADRIFT_SOURCE_DIR=$top \
    PLUMADRIFT_EXE=$top/build/plumadrift PLUMADRIFT_XPROBE=$top/build/tests/program/xprobe \
    PLUMADRIFT_WINE=$(command -v wine64 || echo /usr/lib/wine/wine64) \
    PLUMADRIFT_OBJDUMP=x86_64-w64-mingw32-objdump \
    PLUMADRIFT_WINDOWS_REBUILD=$top/build-windows-release-again \
    PLUMADRIFT_WINDOWS_OTHER_CACHE=$other_cache \
    PLUMADRIFT_WINDOWS_PROGRAM=$top/build-windows-release/plumadrift.exe \
    PLUMADRIFT_WINDOWS_DLLS=$prefix/bin \
    PLUMADRIFT_SCREENSHOTS=$top/build-windows/screenshots PYTHONDONTWRITEBYTECODE=1 \
    timeout --kill-after=30 1800 /usr/bin/python3 -m unittest -v windows_test
)
