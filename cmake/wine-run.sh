#!/usr/bin/env bash
# Runs a Windows test program under wine: `wine-run.sh PROGRAM ARGS...`, in the caller's
# WINEPREFIX, with wine's own messages off (unless WINEDEBUG says otherwise), the DLLs in
# PLUMADRIFT_WINE_DLLS (a Linux folder) found before any other, and stopped after
# PLUMADRIFT_WINE_TIMEOUT seconds (600 by default) so that a program waiting on a dialog
# nobody can see never stops the run for good.
set -euo pipefail

wine=$(command -v wine64 || true)
if [[ -z "$wine" ]]; then
  # Debian 12 keeps the 64-bit loader out of PATH.
  for wine in /usr/lib/wine/wine64 "$(command -v wine || true)"; do
    [[ -x "$wine" ]] && break
  done
fi
[[ -x "$wine" ]] || {
  echo "wine-run.sh: no wine64 (install it with scripts/setup.sh windows)" >&2
  exit 127
}

export WINEDEBUG=${WINEDEBUG:--all}
if [[ -n "${PLUMADRIFT_WINE_DLLS:-}" ]]; then
  # The Linux root is wine's drive Z:.
  dlls="Z:${PLUMADRIFT_WINE_DLLS//\//\\}"
  export WINEPATH="$dlls${WINEPATH:+;$WINEPATH}"
fi

status=0
timeout --kill-after=10 "${PLUMADRIFT_WINE_TIMEOUT:-600}" "$wine" "$@" || status=$?
case $status in
  53) echo "wine-run.sh: $1 did not start: a DLL it needs is missing (WINEPATH=${WINEPATH:-})" >&2 ;;
  124 | 137) echo "wine-run.sh: $1 was stopped after ${PLUMADRIFT_WINE_TIMEOUT:-600} s" >&2 ;;
esac
exit "$status"
