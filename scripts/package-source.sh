#!/usr/bin/env bash
# Makes dist/plumadrift-<version>-source.tar.gz, the complete corresponding source of every
# package built from the commit checked out (HEAD), which a release publishes beside them:
# everything the commit holds, under plumadrift-<version>/ (the game, its tests, the CMake
# files and scripts that build each package and the libraries that go into them, SDL's
# patch and the recorded answers of its configure, the generators of the pictures and sounds
# and what they made, the packaging). Unpacked without .git, it still knows its commit and
# the commit's time (scripts/source-commit.sh). The same commit gives the same bytes: git
# writes every member with the commit's time and fixed modes, in one order, and gzip -n
# leaves out a name and a time of its own. Changes not committed are not in it;
# scripts/release.sh refuses a tree that has any. PLUMADRIFT_SOURCE_DIST names another folder
# for the archive.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(git show HEAD:CMakeLists.txt | sed -n 's/^project(plumadrift VERSION \([^ )]*\).*/\1/p')
[[ -n "$version" ]] || {
  echo "${0##*/}: no version in the commit's CMakeLists.txt" >&2
  exit 1
}
name=plumadrift-$version
dist=${PLUMADRIFT_SOURCE_DIST:-dist}
mkdir -p "$dist"
# The modes and line ends git writes must not follow anyone's own git settings.
git -c tar.umask=0022 -c core.autocrlf=false archive --format=tar --prefix="$name/" HEAD |
  gzip -9n >"$dist/$name-source.tar.gz.new"
mv "$dist/$name-source.tar.gz.new" "$dist/$name-source.tar.gz"
echo "$dist/$name-source.tar.gz: commit $(git rev-parse HEAD)"
