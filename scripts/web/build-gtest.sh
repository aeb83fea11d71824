# Sourced by scripts/build-web-libs.sh, in a subshell of its own under the web cache's lock:
# GoogleTest built with Emscripten from Debian 12's own source package, for the in-process tests
# that run under node (tests/CMakeLists.txt), into $cache/test-prefix. It is kept beside the
# libraries' prefix with its own record of what it was built from, so that a new GoogleTest
# never makes SDL and the others be built again, nor a new SDL GoogleTest; the libraries' prefix
# is replaced whole when they are built again, and GoogleTest's stays. Nothing of it ships.
# shellcheck shell=bash
# shellcheck disable=SC2154 # suite, cache and emscripten_version come from the script.
# shellcheck disable=SC2034 # libs_what and sources are read by scripts/debian-sources.sh.

# Bump when the way GoogleTest is built changes.
test_recipe=1
libs_what="the web build's GoogleTest"
prefix=$cache/test-prefix
staging=$prefix.new
work=$cache/test-work
sources=$cache/test-sources
log=$cache/test-build.log
licenses=$staging/share/licenses

libs_sources "$suite" "$test_recipe emscripten $emscripten_version" googletest
libs_unpack

# With C++ exceptions, which Emscripten leaves out unless asked: the tests end the game's
# endless screens by throwing out of them, through GoogleTest's frames.
map_paths="-ffile-prefix-map=$cache=/plumadrift-web"
cat >"$work/toolchain.cmake" <<TOOLCHAIN
include($emscripten_cmake)
set(CMAKE_C_FLAGS_INIT "$map_paths")
set(CMAKE_CXX_FLAGS_INIT "$map_paths -fexceptions")
TOOLCHAIN
# Without threads, as the game's web build; GoogleTest alone, without its mocks, which no test
# uses.
cmake_library googletest "$work/toolchain.cmake" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF \
  -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
copy_license googletest googletest "$work/src/googletest/LICENSE"

for file in lib/libgtest.a lib/libgtest_main.a lib/cmake/GTest/GTestConfig.cmake; do
  [[ -e "$staging/$file" ]] || fail "no $file in $staging"
done
check_unnamed_folder "$staging"/lib/*.a

libs_finish
