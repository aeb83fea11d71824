#!/usr/bin/env bash
# Makes a release of the commit checked out, tagged or not, in dist/: the source archive
# (scripts/package-source.sh), the Windows zip (scripts/package-windows.sh), the web zip
# (scripts/package-web.sh) and the Debian package, then dist/SHA256SUMS of them, checked
# against the files. Naming parts (source, windows, web, debian) makes only those, and the
# sums of those.
#
# It refuses a tree with changes not committed or files git does not know: the packages would
# take them in, and the source archive, which holds the commit, would not be their source.
# Every package carries the commit's time (SOURCE_DATE_EPOCH, also in an unpacked source
# archive: scripts/source-commit.sh) and no folder of the checkout, so that two clones of
# the same commit give the same bytes on the same system with the same libraries. The
# Windows and web libraries are those kept in $PLUMADRIFT_CI_CACHE, built from Debian's
# sources when missing (several minutes each, as root or with a writable cache); each
# package's build folder (build-release/, build-windows-release/, build-web-release/) is
# kept for the next release.
#
#   scripts/release.sh [source|windows|web|debian]...
set -euo pipefail
cd "$(dirname "$0")/.."

parts=("$@")
if ((${#parts[@]} == 0)); then
  parts=(source windows web debian)
fi
for part in "${parts[@]}"; do
  case $part in
    source | windows | web | debian) ;;
    *)
      echo "usage: $0 [source|windows|web|debian]..." >&2
      exit 2
      ;;
  esac
done

# Files git ignores (build folders, dist/) may be there; nothing else.
changes=$(git status --porcelain --untracked-files=all)
if [[ -n "$changes" ]]; then
  echo "${0##*/}: the tree differs from commit $(git rev-parse --short HEAD); commit or" \
    "remove these first:" >&2
  echo "$changes" >&2
  exit 1
fi

SOURCE_DATE_EPOCH=$(scripts/source-commit.sh --time)
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(plumadrift VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
dist=$PWD/dist
mkdir -p "$dist"
# The sums file must never list a package of an earlier run.
rm -f "$dist/SHA256SUMS"
made=()
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Debian package from a release build of its own (optimised as the zips are, and naming
# no folder of the checkout), through cpack, then packed again by dpkg-deb, on whose way of
# packing a tree the same Debian's own reproducible packages rely: every member with the
# commit's time (SOURCE_DATE_EPOCH), owned by root, in sorted order, compressed by one thread
# on any machine.
debian_package() {
  local build=build-release deb
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLUMADRIFT_TESTS=OFF \
    -DPLUMADRIFT_BENCHMARKS=OFF -DPLUMADRIFT_PROGRAM_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD/=" >/dev/null
  nice cmake --build "$build" -j "$(nproc)"
  cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >/dev/null
  deb=$(find "$work/cpack" -maxdepth 1 -name '*.deb')
  [[ -n "$deb" && $(wc -l <<<"$deb") == 1 ]] || {
    echo "${0##*/}: cpack made no single .deb in $work/cpack" >&2
    exit 1
  }
  dpkg-deb --raw-extract "$deb" "$work/tree"
  find "$work/tree" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
  dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$work/tree" "$dist/${deb##*/}" \
    >/dev/null
  made+=("${deb##*/}")
}

for part in "${parts[@]}"; do
  echo "== $part"
  case $part in
    source)
      scripts/package-source.sh
      made+=("plumadrift-$version-source.tar.gz")
      ;;
    windows)
      scripts/package-windows.sh
      made+=("plumadrift-$version-windows-x64.zip")
      ;;
    web)
      scripts/package-web.sh
      made+=("plumadrift-$version-web.zip")
      ;;
    debian) debian_package ;;
  esac
done

cd "$dist"
sha256sum -- "${made[@]}" >SHA256SUMS.new
mv SHA256SUMS.new SHA256SUMS
sha256sum --check --quiet SHA256SUMS
echo "== dist/SHA256SUMS of commit $(cd .. && scripts/source-commit.sh):"
cat SHA256SUMS
