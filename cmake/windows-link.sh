#!/bin/sh
# Links a Windows program or DLL (the command given after PREFIX) with every file of the
# libraries' folder PREFIX named through windows-libraries, a link to PREFIX in the folder the
# link runs in, instead of by its full path.
#
# GNU ld lays out a PE file's imports in the order of the names of the import libraries they
# come from, full paths as it opened them: Windows' own (KERNEL32.dll and the others, from
# /usr/x86_64-w64-mingw32/lib) before SDL2.dll's when the libraries lie in /var/cache, after
# them when they lie in a folder that sorts before /usr, such as /tmp. Named by the same
# relative path wherever PREFIX is, they always come after Windows' own: the same sources give
# the same bytes from any folder of the libraries.
#
#   windows-link.sh PREFIX COMMAND...
set -eu
prefix=${1%/}
shift
[ -d "$prefix" ] || {
  echo "windows-link.sh: no folder $prefix" >&2
  exit 1
}
# Links run side by side in one folder: the link is replaced in one step, never missing.
if [ "$(readlink windows-libraries 2>/dev/null || true)" != "$prefix" ]; then
  ln -sfn "$prefix" "windows-libraries.$$"
  mv -T "windows-libraries.$$" windows-libraries
fi

# Every argument that names a file or folder in PREFIX, alone or after -L, names it through
# the link; so does every such path in a response file (@FILE, where CMake lists a program's
# libraries for MinGW-w64), given to the link as a copy with the paths changed.
command=$1
shift
for arg in "$@"; do
  case $arg in
    "$prefix"/*) arg=windows-libraries/${arg#"$prefix"/} ;;
    -L"$prefix"/*) arg=-Lwindows-libraries/${arg#-L"$prefix"/} ;;
    -L"$prefix") arg=-Lwindows-libraries ;;
    @*)
      if [ -f "${arg#@}" ]; then
        awk -v from="$prefix/" '{
          out = ""
          while ((at = index($0, from)) > 0) {
            out = out substr($0, 1, at - 1) "windows-libraries/"
            $0 = substr($0, at + length(from))
          }
          print out $0
        }' "${arg#@}" >"${arg#@}.linked"
        arg=@${arg#@}.linked
      fi
      ;;
  esac
  set -- "$@" "$arg"
  shift
done
exec "$command" "$@"
