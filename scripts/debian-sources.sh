# Sourced by the scripts that build the game's libraries for another system from Debian 12's
# own source packages into the CI cache (scripts/build-windows-libs.sh and
# scripts/build-web-libs.sh), after scripts/cache.sh:
# the kept folder and its lock, the sources fetched through an apt list, state and cache of
# our own, their checksums, the unpacked trees, the build's log, the licence texts, and the
# new prefix moved into place once complete.
#
# The sources come from the mirror the machine's apt already uses (the system's apt lists stay
# as they are); apt checks the mirror's signed index and every file's checksum. The prefix
# records the recipe's number and the source versions it was built from: a second run with the
# same ones only asks the mirror, and a new one rebuilds everything into prefix.new, which
# replaces the prefix once complete. The build's output goes to build.log beside the prefix;
# its end is shown when a step fails.
# shellcheck shell=bash
# shellcheck disable=SC2154 # cache_root comes from scripts/cache.sh, jobs from the script.

fail() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# Takes the kept folder $cache_root/NAME and its lock for the rest of the script; sets cache,
# prefix (the finished libraries), staging (where they are built), work (sources and build
# folders), sources (the fetched source packages), log and licenses (the staging's licence
# folder). WHAT names the libraries in messages ("the Windows libraries"). A second set of
# libraries kept in the same folder (under the same lock) sets other prefix, staging, work,
# sources and log after this.
libs_begin() {
  libs_name=$1 libs_what=$2
  cache=$cache_root/$libs_name
  prefix=$cache/prefix
  staging=$prefix.new
  work=$cache/work
  sources=$cache/sources
  log=$cache/build.log
  licenses=$staging/share/licenses
  [[ $(id -u) == 0 || -w "$cache_root" ]] ||
    fail "needs root, or a writable PLUMADRIFT_CI_CACHE (now $cache_root)"
  mkdir -p "$cache"
  cache_lock "$libs_name"
}

# Asks the mirror for the source packages of SUITE (and its updates) and sets files (each file
# of each package as "package name TYPE:checksum", from the mirror's signed index; apt picks
# the newest version) and wanted (the recipe's number and the .dsc names). Stops the script
# when the prefix was built from the same ones, or when the mirror cannot be reached and a
# prefix is there.
libs_sources() {
  local suite=$1 recipe=$2 package dist
  shift 2
  packages=("$@")
  apt_dir=$cache/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$sources"
  mirror=$(mirror_uri)
  for dist in "$suite" "$suite-updates"; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $dist main"
  done >"$apt_dir/sources.list"
  apt_private=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o Dir::State::status=/dev/null
  )
  # apt fetches as the unprivileged _apt where that user can write.
  if [[ $(id -u) == 0 ]] && id _apt >/dev/null 2>&1; then
    chown _apt "$apt_dir/lists/partial" "$sources"
  fi

  if ! apt-get "${apt_private[@]}" update -qq --error-on=any >"$apt_dir/update.log" 2>&1; then
    cat "$apt_dir/update.log" >&2
    if [[ -e "$prefix/.plumadrift-sources" ]]; then
      echo "${0##*/}: cannot reach the Debian mirror $mirror; keeping $prefix" >&2
      exit 0
    fi
    fail "cannot fetch the source index of $suite from the Debian mirror $mirror"
  fi

  files=$(for package in "${packages[@]}"; do
    apt-get "${apt_private[@]}" source --print-uris -qq "$package" 2>/dev/null |
      awk -v p="$package" '/^'\''/ { print p, $2, $4 }'
  done)
  for package in "${packages[@]}"; do
    grep -q "^$package .*\.dsc " <<<"$files" ||
      fail "the mirror $mirror has no source package $package in $suite"
  done
  wanted=$(printf 'recipe %s\n' "$recipe"; awk '$2 ~ /\.dsc$/ { print $2 }' <<<"$files")

  if [[ "$(cat "$prefix/.plumadrift-sources" 2>/dev/null)" == "$wanted" ]]; then
    echo "== $libs_what in $prefix: up to date"
    exit 0
  fi
}

# Fetches the source packages into the kept sources folder (files already there with the right
# checksum are not fetched again), forgets the files of versions no longer wanted, and unpacks
# each package into $work/src/PACKAGE; starts the log and an empty staging folder.
libs_unpack() {
  local package file
  echo "== building $libs_what into $prefix from:"
  awk '$2 ~ /\.dsc$/ { print "   " $2 }' <<<"$files"
  libs_started=$SECONDS
  : >"$log"
  for package in "${packages[@]}"; do
    # A file missing on the mirror fails the whole package; what is missing is sorted out
    # when it is unpacked.
    (cd "$sources" && apt-get "${apt_private[@]}" source --download-only -qq "$package") \
      >>"$log" 2>&1 || true
  done
  for file in "$sources"/*; do
    [[ -e "$file" ]] || continue
    awk '{ print $2 }' <<<"$files" | grep -qxF -- "${file##*/}" || rm -f -- "$file"
  done

  remove_tree "$work"
  mkdir -p "$work/src" "$work/build"
  for package in "${packages[@]}"; do
    unpack_source "$package"
  done
  remove_tree "$staging"
  mkdir -p "$staging"
}

# The SHA-256 a .dsc gives for one of its files.
dsc_sha256() {
  awk -v name="$2" '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && $3 == name { print $1 }' "$1"
}

# Unpacks a source package into $work/src/PACKAGE with Debian's changes. When the mirror lacks
# only the Debian part (.debian.tar.* or .diff.gz), the upstream tarball is unpacked alone,
# after its checksum is checked against the .dsc.
unpack_source() {
  local package=$1 dsc missing=() name hash sum orig
  dsc=$(awk -v p="$package" '$1 == p && $2 ~ /\.dsc$/ { print $2 }' <<<"$files")
  while read -r _ name hash; do
    if [[ ! -e "$sources/$name" ]]; then
      missing+=("$name")
      continue
    fi
    sum=${hash%%:*}
    if [[ "$("${sum,,}sum" <"$sources/$name" | cut -d' ' -f1)" != "${hash#*:}" ]]; then
      fail "$name does not match the mirror's index"
    fi
  done < <(awk -v p="$package" '$1 == p' <<<"$files")
  if ((${#missing[@]} == 0)); then
    dpkg-source --no-copy -x "$sources/$dsc" "$work/src/$package" >>"$log" 2>&1 ||
      fail "cannot unpack $dsc (log: $log)"
    return
  fi
  for name in "${missing[@]}"; do
    [[ $name == *.debian.tar.* || $name == *.diff.gz ]] ||
      fail "the mirror $mirror lacks $name of $package"
  done
  echo "   the mirror lacks ${missing[*]}: building $package from its upstream source alone"
  orig=$(grep -o '[^ ]*\.orig\.tar\.[a-z0-9]*$' "$sources/$dsc" | sort -u | head -n1)
  [[ -n "$orig" && -e "$sources/$orig" ]] || fail "no upstream tarball of $package"
  hash=$(dsc_sha256 "$sources/$dsc" "$orig")
  [[ -n "$hash" && "$(sha256sum <"$sources/$orig" | cut -d' ' -f1)" == "$hash" ]] ||
    fail "$orig does not match $dsc"
  mkdir -p "$work/src/$package"
  tar -xf "$sources/$orig" -C "$work/src/$package" --strip-components=1
}

# Runs a step with its output in the log; shows the end of the log and stops when it fails.
logged() {
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$what failed (log: $log)"
  fi
}

# Configures, builds and installs the CMake project of a source package into the staging
# folder with the given toolchain file; the rest are the project's own options.
cmake_library() {
  local package=$1 toolchain=$2
  shift 2
  echo "   $package"
  logged "configuring $package" cmake -S "$work/src/$package" -B "$work/build/$package" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$staging" "$@"
  logged "building $package" cmake --build "$work/build/$package" -j "$jobs"
  logged "installing $package" cmake --install "$work/build/$package"
}

# Configures, builds and installs SDL2 as cmake_library does (the toolchain file, then SDL's
# options), giving its configure the answers to its checks recorded in CHECKS when the file's
# first line names COMPILER (the compiler and its version). SDL's CMake configure asks some
# 300 questions, most by linking a test program, and the answers depend on the compiler alone:
# recorded, they save most of its time (minutes with Emscripten, which takes seconds a link).
# With another compiler it asks everything, and leaves its answers in $cache/sdl2-checks.cmake
# to record (scripts/record_checks.py).
build_sdl() {
  local checks=$PWD/$1 compiler=$2 toolchain=$3 started=$SECONDS options
  shift 3
  options=("$@")
  if [[ "$(head -n1 "$checks")" == "# $compiler" ]]; then
    options+=(-C "$checks")
  else
    echo "   (no recorded answers of SDL's checks for $compiler: asking them all)"
  fi
  cmake_library libsdl2 "$toolchain" "${options[@]}"
  echo "   (SDL2 in $((SECONDS - started)) s)"
  /usr/bin/python3 scripts/record_checks.py "# $compiler" \
    "$work/build/libsdl2/CMakeCache.txt" >"$cache/sdl2-checks.cmake"
}

# Configures, builds and installs pixman with a meson cross file into the staging folder, with
# only what the game needs: no tests, demos or timers; the rest are further meson options.
build_pixman() {
  local cross=$1
  shift
  echo "   pixman"
  logged "configuring pixman" meson setup "$work/build/pixman" "$work/src/pixman" \
    --cross-file "$cross" --prefix "$staging" --libdir lib --buildtype release \
    -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled \
    -Dtimers=false -Dgnuplot=false "$@"
  logged "building pixman" ninja -C "$work/build/pixman" -j "$jobs"
  logged "installing pixman" meson install -C "$work/build/pixman"
}

# Copies the lines of a source file from the first matching START to the next matching END.
excerpt() {
  local file=$1 start=$2 end=$3 out=$4
  sed -n "/$start/,/$end/p" "$file" >"$out"
  [[ -s "$out" ]] || fail "no licence text in $file"
}

# Copies a library's licence files into share/licenses/NAME, with how Debian describes the
# source package's copyright where the mirror had it.
copy_license() {
  local package=$1 name=$2
  shift 2
  mkdir -p "$licenses/$name"
  cp "$@" "$licenses/$name/"
  if [[ -e "$work/src/$package/debian/copyright" ]]; then
    cp "$work/src/$package/debian/copyright" "$licenses/$name/debian-copyright"
  fi
}

# The licences of the SDL libraries and of the decoders and the font renderer built into them,
# the same for every system.
copy_sdl_licenses() {
  local src=$work/src
  copy_license libsdl2 SDL2 "$src/libsdl2/LICENSE.txt"
  # SDL's YUV converter carries a BSD-3 notice of its own, which must travel with the binary;
  # SDL's LICENSE.txt does not hold it.
  cp "$src/libsdl2/src/video/yuv2rgb/LICENSE" "$licenses/SDL2/yuv2rgb-LICENSE.txt"
  # So does its maths library, from Sun's: the notice that each of its files keeps.
  excerpt "$src/libsdl2/src/libm/e_exp.c" 'Copyright (C) 1993 by Sun' 'is preserved' \
    "$licenses/SDL2/libm-LICENSE.txt"
  copy_license libsdl2-image SDL2_image "$src/libsdl2-image/LICENSE.txt"
  excerpt "$src/libsdl2-image/stb_image.h" '^This software is available under 2 licenses' '^\*\/' \
    "$licenses/SDL2_image/stb_image-LICENSE.txt"
  excerpt "$src/libsdl2-image/miniz.h" 'This is free and unencumbered software' 'unlicense\.org' \
    "$licenses/SDL2_image/miniz-LICENSE.txt"
  excerpt "$src/libsdl2-image/tiny_jpeg.h" '==== License ====' '^ \*\/' \
    "$licenses/SDL2_image/tiny_jpeg-LICENSE.txt"
  copy_license libsdl2-mixer SDL2_mixer "$src/libsdl2-mixer/LICENSE.txt"
  cp "$src/libsdl2-mixer/src/codecs/dr_libs/LICENSE" "$licenses/SDL2_mixer/dr_mp3-LICENSE.txt"
  copy_license libsdl2-ttf SDL2_ttf "$src/libsdl2-ttf/LICENSE.txt"
  copy_license freetype freetype "$src/freetype/LICENSE.TXT" "$src/freetype/docs/FTL.TXT" \
    "$src/freetype/docs/GPLv2.TXT"
  # Its BDF and PCF drivers are under MIT-like licences whose notices their READMEs hold.
  cp "$src/freetype/src/bdf/README" "$licenses/freetype/bdf-README.txt"
  cp "$src/freetype/src/pcf/README" "$licenses/freetype/pcf-README.txt"
  copy_license pixman pixman "$src/pixman/COPYING"
}

# Stops when one of the given files names the cache's folder, as text or as Windows' UTF-16:
# built in another cache, it would differ.
check_unnamed_folder() {
  /usr/bin/python3 - "$cache" "$@" <<'PY' || fail "a library names the folder it was built in"
import os, sys
folder = sys.argv[1]
named = [path for path in sys.argv[2:]
         if any(form in open(path, "rb").read()
                for form in (folder.encode(), folder.encode("utf-16-le")))]
for path in named:
    print(f"{os.path.basename(path)} names {folder}", file=sys.stderr)
sys.exit(1 if named else 0)
PY
}

# Makes the staging folder's files name the final prefix instead, records what the libraries
# were built from, and moves them into place; the sources' tree goes.
libs_finish() {
  grep -rlI --null -F "$staging" "$staging" | xargs -0 -r sed -i "s|$staging|$prefix|g"
  find "$staging" -name '*.la' -delete
  echo "$wanted" >"$staging/.plumadrift-sources"
  remove_tree "$prefix"
  mv "$staging" "$prefix"
  remove_tree "$work"
  echo "== built $libs_what in $((SECONDS - libs_started)) s"
}
