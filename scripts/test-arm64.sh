#!/usr/bin/env bash
# Cross-builds the game and its in-process tests for arm64 in build-arm64/, with Debian's cross
# compiler and warnings as errors, and runs the in-process tests under qemu's user-mode
# emulation. The arm64 libraries are unpacked (never installed) from the mirror apt uses into
# $PLUMADRIFT_CI_CACHE/arm64/sysroot, which is kept: a second run fetches nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh arm64

cache="${PLUMADRIFT_CI_CACHE:-/var/cache/plumadrift-ci}/arm64"
sysroot="$cache/sysroot"
# What the game and its tests link against; their dependencies come with them.
packages=libc6-dev,libstdc++-12-dev,libsdl2-dev,libsdl2-image-dev,libsdl2-mixer-dev,libsdl2-ttf-dev
packages+=,libasound2-dev,libpixman-1-dev,libx11-dev,libgtest-dev

if [[ "$(cat "$sysroot/.plumadrift-packages" 2>/dev/null)" != "$packages" ]]; then
  # The Debian entries of the machine's own sources: the same mirror and suites.
  sources=/etc/apt/sources.list.d/debian.sources
  [[ -f "$sources" ]] || sources=/etc/apt/sources.list
  sudo=()
  if [[ $(id -u) != 0 ]]; then
    sudo=(sudo)
  fi
  echo "== unpacking the arm64 libraries into $sysroot"
  "${sudo[@]}" mkdir -p "$cache"
  "${sudo[@]}" rm -rf "$sysroot.new"
  if ! "${sudo[@]}" mmdebstrap --quiet --variant=extract --arch=arm64 \
    --aptopt='APT::Install-Recommends "false"' --include="$packages" \
    "$(. /etc/os-release && echo "$VERSION_CODENAME")" "$sysroot.new" "$sources"; then
    echo "test-arm64.sh: could not fetch the arm64 packages from the mirror in $sources;" \
      "is the mirror reachable?" >&2
    exit 1
  fi
  echo "$packages" | "${sudo[@]}" tee "$sysroot.new/.plumadrift-packages" >/dev/null
  "${sudo[@]}" rm -rf "$sysroot"
  "${sudo[@]}" mv "$sysroot.new" "$sysroot"
fi

cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-toolchain.cmake \
  -DPLUMADRIFT_ARM64_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMADRIFT_WERROR=ON \
  -DPLUMADRIFT_PROGRAM_TESTS=OFF -DPLUMADRIFT_BENCHMARKS=OFF >/dev/null
cmake --build build-arm64 -j "$(nproc)"

echo "== in-process tests, arm64 under qemu"
ctest --test-dir build-arm64 --output-on-failure -j "$(nproc)" -L in_process
