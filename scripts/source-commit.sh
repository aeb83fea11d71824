#!/usr/bin/env bash
# Prints the full commit (40 hex digits) of this source, which each package names as the one
# it was built from: in a git checkout, HEAD's; in an unpacked source archive without .git
# (scripts/package-source.sh), the one that git archive wrote into scripts/source-commit.txt
# (export-subst, in .gitattributes). With --time, the commit's time instead, in seconds since
# 1970: the time every file of a package carries, so that the same commit gives the same bytes
# from a checkout and from its archive.
#
#   scripts/source-commit.sh [--time]
set -euo pipefail
cd "$(dirname "$0")/.."
read -r commit time <scripts/source-commit.txt
# In a checkout the file holds git's placeholder, not a commit.
if [[ ! $commit =~ ^[0-9a-f]{40}$ ]]; then
  # Only this source's own repository: an archive unpacked inside another checkout must not
  # name that one's commit.
  if ! top=$(git rev-parse --show-toplevel 2>/dev/null) || [[ ! "$top" -ef . ]]; then
    echo "${0##*/}: $PWD is neither a git checkout nor an unpacked source archive" >&2
    exit 1
  fi
  read -r commit time < <(git log -1 --format='%H %ct')
fi
case ${1:-} in
  '') echo "$commit" ;;
  --time) echo "$time" ;;
  *)
    echo "usage: $0 [--time]" >&2
    exit 2
    ;;
esac
