#!/usr/bin/env bash
# Installs what is missing for testing, builds everything in build/, and runs the whole test
# suite: the in-process tests on SDL's dummy drivers, the tests of the built program under a
# virtual X server, and the checks of the install and the Debian package; then the same
# suite once more with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/; then a
# clang build (scripts/test-clang.sh) and the arm64 cross build under qemu
# (scripts/test-arm64.sh). Our own builds make every warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test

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

echo "== clang"
scripts/test-clang.sh

echo "== arm64"
scripts/test-arm64.sh
