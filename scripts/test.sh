#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the in-process tests on
# SDL's dummy drivers, and the tests of the built program under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 300
