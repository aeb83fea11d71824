#!/usr/bin/env bash
# Installs the Debian packages that are missing: `scripts/setup.sh play` those that building
# and running the game need, `scripts/setup.sh test` those and everything the tests, the
# benchmarks, the asset checks and the package checks need as well; `scripts/setup.sh clang`
# clang for scripts/test-clang.sh, `scripts/setup.sh arm64` the cross compiler, qemu and
# mmdebstrap for scripts/test-arm64.sh, `scripts/setup.sh systems` debootstrap for
# scripts/test-debian.sh, `scripts/setup.sh windows` the Windows cross compiler, what builds the
# Windows libraries (scripts/build-windows-libs.sh) and wine for scripts/test-windows.sh,
# `scripts/setup.sh web` Emscripten and what builds the web libraries
# (scripts/build-web-libs.sh), the game's page and its zip, `scripts/setup.sh web-test` what
# tests the page in the browsers (scripts/test-web.sh): Chromium, Firefox ESR and WebKitGTK,
# what drives each, and a sound server.
# Several of those may be named at once, for one run of apt. The names are those of Debian 12
# "bookworm", 13 "trixie" and testing; each missing one is looked up before anything is
# installed, so that a name this system does not have stops the script with that name. apt
# waits for another run that holds its lock.
set -euo pipefail

play=(
  g++ make cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libasound2-dev libpixman-1-dev
  fonts-freefont-ttf
)
test=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils libx11-dev libxtst-dev libxdamage-dev strace icewm wmctrl
  weston libdecor-0-plugin-1-cairo libgl1-mesa-dri
  python3 python3-numpy python3-pil lame
  dpkg-dev file lintian man-db appstream desktop-file-utils
)
# Debian 12's newest clang, on GCC's libstdc++.
clang=(clang-19)
# The arm64 libraries are not installed on the machine but unpacked into a folder of their own.
arm64=(g++-aarch64-linux-gnu qemu-user mmdebstrap)
# What scripts/test-debian.sh makes the Debian 13 and testing systems with.
systems=(debootstrap)
# The Windows cross compiler with POSIX threads (std::thread needs them), what builds the
# Windows libraries from Debian's own sources, and what runs the Windows tests.
windows=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake make pkg-config meson ninja-build dpkg-dev
  wine64 wine xvfb xauth
)
# Emscripten (with its binaryen), node (which Emscripten runs, and which runs the in-process
# tests built with it), what builds the web libraries from Debian's own sources, and the face
# that goes into the page's data.
web=(
  emscripten nodejs cmake ninja-build meson pkg-config dpkg-dev patch python3 fonts-freefont-ttf
)

# Three browser engines, nothing downloading a browser: Debian's headless Chromium driven
# through its WebDriver by Selenium; Firefox ESR, driven through WebDriver BiDi by
# puppeteer-core, which node runs and npm installs (npm comes with some builds of nodejs, and
# is Debian's own package where it does not); and WebKitGTK's MiniBrowser (in
# libwebkit2gtk-4.1-0) through its WebDriver, with Selenium. PulseAudio gives Firefox and
# WebKit a sound output with no sound card. The tests also run the Linux build beside them,
# under Xvfb.
web_test=(
  chromium chromium-driver python3-selenium python3-numpy python3-pil xvfb xauth
  firefox-esr nodejs webkit2gtk-driver libwebkit2gtk-4.1-0 pulseaudio
)

usage() {
  echo "usage: $0 play|test|clang|arm64|systems|windows|web|web-test..." >&2
  exit 2
}
(($#)) || usage
packages=()
for group in "$@"; do
  case $group in
    play) packages+=("${play[@]}") ;;
    test) packages+=("${play[@]}" "${test[@]}") ;;
    clang) packages+=("${play[@]}" "${test[@]}" "${clang[@]}") ;;
    arm64) packages+=("${play[@]}" "${arm64[@]}") ;;
    systems) packages+=("${systems[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    web) packages+=("${web[@]}") ;;
    web-test)
      packages+=("${play[@]}" "${test[@]}" "${web_test[@]}")
      command -v npm >/dev/null || packages+=(npm)
      ;;
    *) usage ;;
  esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

# Debian 12, 13 and testing (where libsdl2-dev comes from sdl2-compat) share every name.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  sudo=()
  if [[ $(id -u) != 0 ]]; then
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  unknown=()
  for package in "${missing[@]}"; do
    candidate=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
    [[ -n "$candidate" && "$candidate" != "(none)" ]] || unknown+=("$package")
  done
  if ((${#unknown[@]})); then
    echo "$0: ${codename:-this system} has no package named: ${unknown[*]}" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=600 \
    "${missing[@]}"
fi
