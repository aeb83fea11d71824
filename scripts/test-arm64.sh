#!/usr/bin/env bash
# Cross-builds the game and its in-process tests for arm64 in build-arm64/, with Debian's cross
# compiler and warnings as errors, and runs the in-process tests under qemu's user-mode
# emulation. The arm64 libraries are unpacked (never installed) from the mirror apt uses into
# $PLUMADRIFT_CI_CACHE/arm64/sysroot, which is kept: a second run fetches nothing. Two runs
# wait for each other, as they share that folder. `scripts/test-arm64.sh make` only unpacks
# them (or finds them kept), so that a caller can have that done while it builds something
# else.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/cache.sh
source scripts/cache.sh
case ${1:-} in
  make) only_make=1 ;;
  "") only_make= ;;
  *)
    echo "usage: $0 [make]" >&2
    exit 2
    ;;
esac
scripts/setup.sh arm64

cache="$cache_root/arm64"
sysroot="$cache/sysroot"
# What the game and its tests link against; their dependencies come with them.
packages=libc6-dev,libstdc++-12-dev,libsdl2-dev,libsdl2-image-dev,libsdl2-mixer-dev,libsdl2-ttf-dev
packages+=,libasound2-dev,libpixman-1-dev,libx11-dev,libgtest-dev

# Held until the tests are done: another run must not replace the system they run on.
cache_lock arm64

if [[ "$(cat "$sysroot/.plumadrift-packages" 2>/dev/null)" != "$packages" ]]; then
  # The Debian entries of the machine's own sources: the same mirror and suites.
  sources=/etc/apt/sources.list.d/debian.sources
  [[ -f "$sources" ]] || sources=/etc/apt/sources.list
  echo "== unpacking the arm64 libraries into $sysroot"
  "${cache_sudo[@]}" mkdir -p "$cache"
  remove_tree "$sysroot.new"
  # Whatever mmdebstrap mounts in the new system stays in a mount namespace of its own, which
  # goes with it even when it is killed; it needs no mounts to unpack anyway.
  if ! "${cache_sudo[@]}" unshare --mount --propagation private \
    mmdebstrap --quiet --variant=extract --arch=arm64 --skip=chroot/mount \
    --aptopt='APT::Install-Recommends "false"' --include="$packages" \
    "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$sysroot.new" "$sources"; then
    echo "test-arm64.sh: could not fetch the arm64 packages from the mirror in $sources;" \
      "is the mirror reachable?" >&2
    exit 1
  fi
  echo "$packages" | "${cache_sudo[@]}" tee "$sysroot.new/.plumadrift-packages" >/dev/null
  remove_tree "$sysroot"
  "${cache_sudo[@]}" mv "$sysroot.new" "$sysroot"
fi
[[ -z "$only_make" ]] || exit 0

cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-toolchain.cmake \
  -DPLUMADRIFT_ARM64_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_WERROR=ON \
  -DPLUMADRIFT_PROGRAM_TESTS=OFF -DPLUMADRIFT_BENCHMARKS=OFF >/dev/null
cmake --build build-arm64 -j "$(nproc)"

echo "== in-process tests, arm64 under qemu"
ctest --test-dir build-arm64 --output-on-failure -j "$(nproc)" -L in_process
