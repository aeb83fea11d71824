#!/bin/sh
# Links the web page (emcc, given as the rest of the arguments) and keeps in TRACE the name of
# every object and archive member that wasm-ld took, one a line (its --trace), for the notices
# of everything the page ships (scripts/package-web.sh).
#
#   web-link.sh TRACE COMMAND...
set -eu
trace=$1
shift
if ! "$@" -Wl,--trace >"$trace.new"; then
  cat "$trace.new"
  rm -f "$trace.new"
  exit 1
fi
mv "$trace.new" "$trace"
