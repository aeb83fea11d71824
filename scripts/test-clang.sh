#!/usr/bin/env bash
# Builds everything with clang (Debian's newest, on GCC's libstdc++) in build-clang/, with
# warnings as errors, and runs the in-process tests there: unit_tests, game_tests and idle_tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh clang

cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-19 \
  -DPLUMADRIFT_WERROR=ON >/dev/null
cmake --build build-clang -j "$(nproc)"

echo "== in-process tests, clang"
ctest --test-dir build-clang --output-on-failure -j "$(nproc)" --timeout 300 \
  -L in_process
