#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from the repository root, where its
# assets directory lies.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/plumadrift
