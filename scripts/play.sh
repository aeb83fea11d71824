#!/usr/bin/env bash
# Installs what playing needs if anything is missing, builds the game alone in build-play/
# (no tests, no benchmarks), and starts it from the repository root, where its assets
# directory lies.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DPLUMADRIFT_TESTS=OFF \
  -DPLUMADRIFT_BENCHMARKS=OFF >/dev/null
cmake --build build-play -j "$(nproc)" --target plumadrift
exec build-play/plumadrift
