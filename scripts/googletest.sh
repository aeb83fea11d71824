# Sourced, after scripts/debian-sources.sh, by the scripts that build another system's
# libraries into the CI cache (scripts/build-windows-libs.sh, scripts/build-web-libs.sh):
# GoogleTest from Debian 12's own source package, for that system's in-process tests, into
# $cache/test-prefix. It is kept beside the libraries' prefix with its own record of what it
# was built from, so that a new GoogleTest never makes SDL and the others be built again, nor
# a new SDL GoogleTest; the libraries' prefix is replaced whole when they are built again, and
# GoogleTest's stays. Nothing of it ships.
# shellcheck shell=bash
# shellcheck disable=SC2034 # libs_what and sources are read by scripts/debian-sources.sh.
# shellcheck disable=SC2154 # suite and cache come from the script.

# build_googletest WHAT RECIPE TOOLCHAIN [CMAKE-OPTION...]: run in a subshell of its own under
# the cache's lock, with suite, cache and jobs set, as it sets the cache's folders for itself
# and ends its shell when GoogleTest is up to date. WHAT names the system in messages; RECIPE
# is what the build depends on beside the sources (bump it when the way changes); TOOLCHAIN is
# a function that prints the CMake toolchain file. GoogleTest alone, static, without its mocks,
# which no test uses; the options given are added.
build_googletest() {
  local recipe=$2 toolchain=$3 file
  libs_what="the $1 build's GoogleTest"
  shift 3
  prefix=$cache/test-prefix
  staging=$prefix.new
  work=$cache/test-work
  sources=$cache/test-sources
  log=$cache/test-build.log
  licenses=$staging/share/licenses

  libs_sources "$suite" "$recipe" googletest
  libs_unpack
  "$toolchain" >"$work/toolchain.cmake"
  cmake_library googletest "$work/toolchain.cmake" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF \
    -DINSTALL_GTEST=ON "$@"
  copy_license googletest googletest "$work/src/googletest/LICENSE"

  for file in lib/libgtest.a lib/libgtest_main.a lib/cmake/GTest/GTestConfig.cmake; do
    [[ -e "$staging/$file" ]] || fail "no $file in $staging"
  done
  check_unnamed_folder "$staging"/lib/*.a
  libs_finish
}
