#!/bin/sh
# Runs an arm64 test program under qemu's user-mode emulation: `qemu-arm64.sh PROGRAM ARGS...`,
# with the arm64 system in QEMU_LD_PREFIX. GoogleTest's death tests start the test program
# anew from its argv[0], which qemu cannot do for an arm64 program on its own; so the program
# sees this script as its argv[0], and the script, started again with the program's name in
# the environment, runs that program under qemu once more.
set -e
if [ -z "${PLUMADRIFT_QEMU_PROGRAM:-}" ]; then
  # By its full path: the tests change folders before they start the program anew.
  case $1 in
    /*) PLUMADRIFT_QEMU_PROGRAM=$1 ;;
    *) PLUMADRIFT_QEMU_PROGRAM=$PWD/$1 ;;
  esac
  shift
  export PLUMADRIFT_QEMU_PROGRAM
fi
exec qemu-aarch64 -0 "$0" "$PLUMADRIFT_QEMU_PROGRAM" "$@"
