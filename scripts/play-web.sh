#!/usr/bin/env bash
# Makes the web zip (scripts/package-web.sh), unpacks it into build-web-release/site/ and
# serves it on this machine with Python's plain static server, printing the address to open
# in a browser; Ctrl+C stops it. The port is 8033 unless PLUMADRIFT_WEB_PORT gives another.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/package-web.sh

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-web-release/CMakeCache.txt)
zip=${PLUMADRIFT_WEB_DIST:-dist}/plumadrift-$version-web.zip
site=build-web-release/site
port=${PLUMADRIFT_WEB_PORT:-8033}
rm -rf "$site"
mkdir -p "$site"
/usr/bin/python3 -m zipfile -e "$zip" "$site"

echo "Plumadrift is served at http://127.0.0.1:$port/ (Ctrl+C stops it)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
