#!/bin/sh
# Links the web page (emcc, given as the rest of the arguments) and keeps in TRACE the name of
# every object and archive member that wasm-ld took, one a line (its --trace), for the notices
# of everything the page ships (scripts/package-web.sh). Emscripten names the page's data
# package in the .js by a random uuid, so that a browser's cache can tell two packages apart;
# here it is made from the data's checksum instead, so that the same sources give the same .js.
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
