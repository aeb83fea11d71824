#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the in-process tests on
# SDL's dummy drivers and the tests of the built program under a virtual X server; then the
# same suite once more with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

echo "== tests"
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300

echo "== tests with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_SANITIZE=ON \
  -DPLUMADRIFT_BENCHMARKS=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 300
