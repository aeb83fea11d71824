#!/usr/bin/env bash
# Installs what is missing for testing, builds everything in build/, and runs the whole test
# suite: the in-process tests on SDL's dummy drivers, the tests of the built program under a
# virtual X server, and the checks of the install and the Debian package; then the same
# suite once more with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/; then a
# clang build (scripts/test-clang.sh) and the arm64 cross build under qemu
# (scripts/test-arm64.sh); the whole suite in a Debian 13 system and in a Debian testing one
# (scripts/test-debian.sh), as root; then the Windows cross build under wine, with its zip
# (scripts/test-windows.sh), and the web build in headless Chromium, Firefox and WebKit, with
# its zip (scripts/test-web.sh); last, the release of the commit in dist/ with its sums
# (scripts/release.sh), from the build folders the steps before kept. Our own builds make
# every warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every package of the host's steps, in one run of apt, but those of the later steps: those
# come in the background, below.
groups=(test windows web)
if [[ $(id -u) == 0 ]]; then
  groups+=(systems)
fi
scripts/setup.sh "${groups[@]}"

# Meanwhile, in the background, each maker in a process group of its own:
# - the Windows and the web libraries are built from Debian's sources, or found kept, one
#   after the other: the Windows ones twice, the second time in another cache, whose bytes
#   the Windows step compares with the first's;
# - the packages of the later steps are installed, and the arm64 libraries unpacked;
# - the Debian systems are made, or brought up to date: mostly fetching and unpacking
#   packages. Their tests come after the arm64 step.
windows_log=$(mktemp)
web_log=$(mktemp)
setsid bash -c 'scripts/build-windows-libs.sh >"$0" 2>&1 &&
  PLUMADRIFT_CI_CACHE=${PLUMADRIFT_CI_SECOND_CACHE:-/opt/plumadrift-ci-second} \
    scripts/build-windows-libs.sh --shipped >>"$0" 2>&1
  echo $? >"$0.status"
  scripts/build-web-libs.sh >"$1" 2>&1' "$windows_log" "$web_log" &
windows_maker=$!
later_log=$(mktemp)
setsid bash -c 'scripts/setup.sh clang arm64 web-test && scripts/test-arm64.sh make' \
  >"$later_log" 2>&1 &
later_maker=$!

systems_log=
systems_maker=
# A failure on the host ends the making too: each maker leads a process group of its own,
# until it has been waited for; after that its number may belong to another group.
end_makers() {
  local maker
  for maker in "$windows_maker" "$later_maker" "$systems_maker"; do
    [[ -z "$maker" ]] || kill -- -"$maker" 2>/dev/null || true
  done
  rm -f "$windows_log" "$windows_log.status" "$web_log" "$later_log" "$systems_log"
}
trap end_makers EXIT
# Waits for the maker whose number the variable named first holds, forgets that number (its
# group is no longer ours to end), shows what the maker printed to the log given, and ends
# the run if it failed.
finish_maker() {
  local -n maker=$1
  local status=0
  wait "$maker" || status=$?
  maker=
  cat "$2"
  ((status == 0)) || exit "$status"
}
if [[ $(id -u) == 0 ]]; then
  systems_log=$(mktemp)
  setsid bash -c 'scripts/test-debian.sh make trixie && scripts/test-debian.sh make testing' \
    >"$systems_log" 2>&1 &
  systems_maker=$!
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)"

echo "== tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300

echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_SANITIZE=ON \
  -DPLUMADRIFT_WERROR=ON -DPLUMADRIFT_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 300

finish_maker later_maker "$later_log"

echo "== clang"
scripts/test-clang.sh

echo "== arm64"
scripts/test-arm64.sh

# The Debian systems are made long before the Windows and the web libraries on a fresh
# machine: their suites come first, while those libraries are still being built.
if [[ -n "$systems_log" ]]; then
  finish_maker systems_maker "$systems_log"
  echo "== Debian 13 (trixie)"
  scripts/test-debian.sh test trixie
  echo "== Debian testing (SDL 3 through sdl2-compat)"
  scripts/test-debian.sh test testing
else
  echo "== Debian 13 and testing: skipped, making their systems needs root"
fi

# The Windows libraries are made first: their step need not wait for the web ones.
until [[ -s "$windows_log.status" ]] || ! kill -0 "$windows_maker" 2>/dev/null; do
  sleep 2
done
cat "$windows_log"
status=$(cat "$windows_log.status" 2>/dev/null || echo 1)
((status == 0)) || exit "$status"
echo "== Windows"
scripts/test-windows.sh

finish_maker windows_maker "$web_log"
echo "== the web"
scripts/test-web.sh

echo "== the release"
scripts/release.sh
