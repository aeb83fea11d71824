#!/usr/bin/env bash
# Runs the whole test suite inside a Debian system of its own: `trixie` (Debian 13, the
# stable release) or `testing` (where SDL2 is sdl2-compat over SDL 3). Each system is made
# once with debootstrap from the mirror that the machine's apt already uses and kept in
# $PLUMADRIFT_CI_CACHE (/var/cache/plumadrift-ci by default); a kept one is only brought up
# to date. The checkout is bind-mounted at /plumadrift inside and built in the system's own
# /root/build-plumadrift with warnings as errors, then ctest runs everything there: the
# in-process tests, the X11 test and the tests of the built program under Xvfb, icewm and
# weston. Needs root.
#
# `scripts/test-debian.sh make SYSTEM` only makes or updates the system, so that a caller can
# do that while it builds something else, and `scripts/test-debian.sh test SYSTEM` only runs
# the suite in a system made before; `scripts/test-debian.sh SYSTEM` does both. What apt and
# debootstrap print goes to SYSTEM.log in the cache, and its end is shown when a step fails.
#
# Everything that is mounted for the system is mounted inside a mount namespace of its own
# (unshare), so it disappears with the last process of the run whatever happens; the
# trap unmounts it in order as well. The tests run without network, in a network namespace
# of their own, so their X servers never meet the host's on its abstract sockets.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD
# cache_lock, remove_tree, mounts_below and mirror_uri.
# shellcheck source=scripts/cache.sh
source scripts/cache.sh

cache=$cache_root
jobs=$(nproc)
# What apt and debootstrap print for the system named on the command line.
log=${PLUMADRIFT_CI_LOG:-/dev/null}

usage() {
  echo "usage: $0 [make] trixie|testing" >&2
  exit 2
}

fail() {
  echo "test-debian: $*" >&2
  exit 1
}

# Points the system's apt at the mirror's suites (one or more, separated by spaces).
write_sources() {
  local root=$1 mirror=$2 suites=$3
  cat >"$root/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $mirror
Suites: $suites
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
}

# ---- inside the mount namespace ----------------------------------------------------------

mounted=()

unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  mounted=()
}

mount_at() {
  local target=$1
  shift
  [[ -e "$target" ]] || mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

# Mounts what programs in the system need: /proc, /sys, /dev with /dev/pts and /dev/shm,
# a tmpfs /tmp, and the checkout at /plumadrift.
mount_system() {
  local root=$1
  trap unmount_all EXIT
  # Nothing mounted here may propagate back to the host's mount table.
  mount --make-rprivate /
  mount_at "$root/proc" -t proc proc
  mount_at "$root/sys" --rbind /sys
  mount --make-rslave "$root/sys"
  mount_at "$root/dev" -t tmpfs -o mode=755,nosuid tmpfs
  local node
  for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount_at "$root/dev/$node" --bind "/dev/$node"
  done
  mount_at "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts
  ln -sf pts/ptmx "$root/dev/ptmx"
  ln -sf /proc/self/fd "$root/dev/fd"
  ln -sf /proc/self/fd/0 "$root/dev/stdin"
  ln -sf /proc/self/fd/1 "$root/dev/stdout"
  ln -sf /proc/self/fd/2 "$root/dev/stderr"
  mount_at "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
  mount_at "$root/tmp" -t tmpfs -o mode=1777,nosuid,nodev tmpfs
  mount_at "$root/plumadrift" --bind "$checkout"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
}

in_system() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive CI="${CI:-}" "$@"
}

# Runs a step of apt in the system with its output in the log; on failure shows the log's end
# and stops with the message given.
logged() {
  local root=$1 message=$2
  shift 2
  if ! in_system "$root" "$@" >>"$log" 2>&1; then
    tail -n 25 "$log" >&2
    fail "$message (log: $log)"
  fi
}

# apt-get update that fails when any index cannot be fetched, with a message naming the mirror.
update_lists() {
  local root=$1 mirror=$2
  logged "$root" "cannot reach the Debian mirror $mirror (apt-get update failed in $root)" \
    apt-get update -qq --error-on=any
}

# Brings a made system up to date and installs what the tests need with the repository's
# own setup script.
inside_update() {
  local root=$1 mirror=$2
  mount_system "$root"
  # A run stopped while dpkg was at work leaves packages to configure.
  logged "$root" "dpkg cannot finish its work in $root" dpkg --configure -a
  update_lists "$root" "$mirror"
  logged "$root" "upgrading $root failed (is the mirror $mirror reachable?)" \
    apt-get -y -qq -o Dpkg::Options::=--force-confold full-upgrade
  logged "$root" "installing the test packages in $root failed (is the mirror $mirror reachable?)" \
    /plumadrift/scripts/setup.sh test
  in_system "$root" apt-get clean
}

# Moves a fresh copy of the stable system to testing.
inside_to_testing() {
  local root=$1 mirror=$2
  mount_system "$root"
  write_sources "$root" "$mirror" testing
  # The mirror's testing may be a snapshot whose Release is past its Valid-Until date.
  echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/80plumadrift-valid-until"
  update_lists "$root" "$mirror"
  logged "$root" "upgrading $root to testing failed (is the mirror $mirror reachable?)" \
    apt-get -y -qq -o Dpkg::Options::=--force-confold full-upgrade
}

inside_test() {
  local root=$1
  mount_system "$root"
  # The tests' servers listen on loopback only.
  ip link set lo up 2>/dev/null || true
  # shellcheck disable=SC2016 # expanded by the shell in the system
  in_system "$root" /bin/bash -euo pipefail -c '
    build=/root/build-plumadrift
    cmake -S /plumadrift -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_WERROR=ON >/dev/null
    cmake --build "$build" -j "$1"
    ctest --test-dir "$build" --output-on-failure -j "$1" --timeout 300' build "$jobs"
}

# ---- on the host -------------------------------------------------------------------------

# Runs this script again in fresh mount, PID (and, for the tests, network and IPC) namespaces.
namespaced() {
  local extra=()
  if [[ $1 == --offline ]]; then
    extra=(--net --ipc)
    shift
  fi
  PLUMADRIFT_CI_LOG=$log unshare --mount --pid --fork --propagation private "${extra[@]}" -- \
    "$checkout/scripts/test-debian.sh" --inside "$@"
}

write_base_config() {
  local root=$1 mirror=$2 suite=$3
  rm -f "$root/etc/apt/sources.list"
  write_sources "$root" "$mirror" "$suite"
  # Services that packages would start have no place in the system.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
  # No recommended packages, no documentation.
  printf 'APT::Install-Recommends "false";\nAPT::Install-Suggests "false";\n' \
    >"$root/etc/apt/apt.conf.d/80plumadrift-no-recommends"
  echo plumadrift-ci >"$root/etc/hostname"
  mkdir -p "$root/plumadrift"
}

make_stable() {
  local root=$cache/trixie mirror=$1
  [[ -e "$root/.made" ]] && return 0
  "$checkout/scripts/setup.sh" systems >/dev/null || fail "cannot install debootstrap (is the mirror reachable?)"
  echo "== making Debian 13 (trixie) in $root from $mirror"
  remove_tree "$root.new"
  mkdir -p "$cache"
  # debootstrap mounts /proc and /sys in the new system; in a mount namespace of its own,
  # those mounts cannot outlive it even when it is killed.
  if ! unshare --mount --propagation private debootstrap --variant=minbase --components=main trixie "$root.new" "$mirror" \
    >>"$log" 2>&1; then
    tail -n 25 "$log" >&2
    fail "debootstrap of trixie failed: cannot reach the Debian mirror $mirror (log: $log)"
  fi
  write_base_config "$root.new" "$mirror" "trixie trixie-updates"
  remove_tree "$root"
  mv "$root.new" "$root"
  touch "$root/.made"
}

make_testing() {
  local root=$cache/testing mirror=$1
  [[ -e "$root/.made" ]] && return 0
  # Testing starts as a copy of trixie, which no other run may change meanwhile.
  cache_lock trixie
  make_stable "$mirror"
  echo "== making Debian testing in $root from a copy of trixie"
  remove_tree "$root.new"
  [[ -z "$(mounts_below "$cache/trixie")" ]] || fail "something is still mounted below $cache/trixie"
  cp -a --one-file-system "$cache/trixie" "$root.new"
  rm -f "$root.new/.made"
  namespaced to-testing "$root.new" "$mirror"
  remove_tree "$root"
  mv "$root.new" "$root"
  touch "$root/.made"
}

# Makes the system if it is missing, then brings it up to date.
make_system() {
  local system=$1 mirror
  mirror=$(mirror_uri)
  case $system in
    trixie) make_stable "$mirror" ;;
    testing) make_testing "$mirror" ;;
  esac
  echo "== bringing $system up to date"
  namespaced update "$cache/$system" "$mirror"
}

if [[ ${1:-} == --inside ]]; then
  step=$2
  shift 2
  case $step in
    update) inside_update "$@" ;;
    to-testing) inside_to_testing "$@" ;;
    test) inside_test "$@" ;;
  esac
  exit
fi

[[ $(id -u) == 0 ]] || fail "needs root (it makes and enters Debian systems)"

steps=(make test)
case ${1:-} in
  make | test)
    steps=("$1")
    shift
    ;;
esac
system=${1:-}
case $system in
  trixie | testing) ;;
  *) usage ;;
esac
log=$cache/$system.log
# One run at a time makes, updates or tests a system.
cache_lock "$system"

if [[ ${steps[0]} == make ]]; then
  mkdir -p "$cache"
  : >"$log"
  make_system "$system"
fi
if [[ ${steps[-1]} == test ]]; then
  [[ -e "$cache/$system/.made" ]] || fail "no $system system in $cache: run $0 make $system first"
  echo "== tests in Debian $system"
  namespaced --offline test "$cache/$system"
fi
