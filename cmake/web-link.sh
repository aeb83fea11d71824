#!/bin/sh
# Links the web page (emcc, given as the rest of the arguments) and keeps in TRACE the name of
# every object and archive member that wasm-ld took, one a line (its --trace), for the notices
# of everything the page ships (scripts/package-web.sh). Emscripten names the page's data
# package in the .js by a random uuid, so that a browser's cache can tell two packages apart;
# here it is made from the data's checksum instead, so that the same sources give the same .js.
#
# The link also lists the functions Asyncify instrumented so that they can wait (the page's
# link asks for ASYNCIFY_ADVISE), kept in ASYNCIFY, one a line, and checked: a function that
# the game's waits are reached through is missing when the way to its wait went through a
# pointer (which the link takes never to wait: the game would no longer sleep there), and one
# of SDL's own in it costs each frame that draws or mixes sound. Either fails the link.
#
#   web-link.sh TRACE ASYNCIFY COMMAND...
set -eu
trace=$1
asyncify=$2
shift 2
if ! "$@" -Wl,--trace >"$trace.new"; then
  cat "$trace.new"
  rm -f "$trace.new"
  exit 1
fi
grep -v '^\[asyncify\] ' "$trace.new" >"$trace" || true
# "[asyncify] NAME can change the state due to CALLEE", NAME with its arguments' types
# escaped (\28 for "("); imports are listed as "[asyncify] NAME is an import that ...".
sed -n -E 's/^\[asyncify\] (.*) can change the state due to .*$/\1/p' "$trace.new" |
  sed -E 's/\\28.*$//' | sort -u >"$asyncify"
rm -f "$trace.new"
# The functions on the way from main to each of the page's waits (each in a file of its own,
# so that no optimisation folds it into its caller): the menu's and every screen's wait for
# an event, and the pacer's wait for the display's next frame.
missing=
for waits in main wait_for_event sleep_until_event clock_tick; do
  grep -qx "$waits" "$asyncify" || missing="$missing $waits"
done
if [ -n "$missing" ]; then
  echo "web-link.sh: Asyncify did not instrument:$missing; the game would not sleep there" \
    "(is a wait reached through a pointer?). Instrumented: $(tr '\n' ' ' <"$asyncify")" >&2
  exit 1
fi
if grep -q '^SDL_' "$asyncify"; then
  echo "web-link.sh: Asyncify instrumented SDL's own functions, which never wait in the page" \
    "and cost every frame so: $(grep '^SDL_' "$asyncify" | tr '\n' ' ')(see ASYNCIFY_REMOVE" \
    "in cmake/web_program.cmake)" >&2
  exit 1
fi

out=
previous=
for arg in "$@"; do
  if [ "$previous" = -o ]; then
    out=$arg
  fi
  previous=$arg
done
js=${out%.*}.js
data=${out%.*}.data
if [ -e "$data" ]; then
  uuid=$(sha256sum <"$data" | cut -c1-32 | sed -E 's/(.{8})(.{4})(.{4})(.{4})(.{12})/\1-\2-\3-\4-\5/')
  sed -i -E "s/(\"package_uuid\": ?)\"[0-9a-f-]{36}\"/\1\"$uuid\"/" "$js"
  grep -Eq "\"package_uuid\": ?\"$uuid\"" "$js" || {
    echo "web-link.sh: no data package's uuid in $js" >&2
    exit 1
  }
fi
