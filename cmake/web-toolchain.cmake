# Builds the game for a web page with Debian's Emscripten (emcc), against the web libraries
# that scripts/build-web-libs.sh builds from Debian's sources: plumadrift.html, .js, .wasm and
# .data (cmake/web_program.cmake says what goes into them). No emcmake is needed.
#
#   cmake -S . -B build-web-release -DCMAKE_TOOLCHAIN_FILE=cmake/web-toolchain.cmake \
#     -DPLUMADRIFT_WEB_PREFIX=/var/cache/plumadrift-ci/web/prefix -DCMAKE_BUILD_TYPE=Release
set(PLUMADRIFT_WEB_PREFIX "/var/cache/plumadrift-ci/web/prefix" CACHE PATH
    "The web libraries the game is built against")
# CMake's own test builds read this file again; they need the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLUMADRIFT_WEB_PREFIX)
set(prefix "${PLUMADRIFT_WEB_PREFIX}")
if(NOT EXISTS "${prefix}/include/SDL2/SDL.h")
  message(FATAL_ERROR "No web libraries with SDL2 in ${prefix}: build them with "
                      "scripts/build-web-libs.sh or set PLUMADRIFT_WEB_PREFIX.")
endif()

# Debian's emcc runs on the system's Python, and its JavaScript optimiser finds its node
# modules (acorn) in Debian's folder for them: every compile and link goes through this
# launcher, as the build runs outside this configure's environment.
set(PLUMADRIFT_EMCC_ENV /usr/bin/env EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs)
set(ENV{EMSDK_PYTHON} /usr/bin/python3)
set(ENV{NODE_PATH} /usr/share/nodejs)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_COMPILER_LAUNCHER ${PLUMADRIFT_EMCC_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${PLUMADRIFT_EMCC_ENV})

# Libraries, headers and CMake packages from the prefix (and Emscripten's own system folder),
# never the machine's; GoogleTest, for the tests run under node, from the prefix of its own
# that scripts/build-web-libs.sh keeps beside it.
list(APPEND CMAKE_FIND_ROOT_PATH "${prefix}" "${prefix}/../test-prefix")

# pkg-config reads the prefix's files only; they name the prefix's folders in full.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The objects name no folder of the checkout (assertions carry their file's name), so that the
# same commit gives the same .wasm wherever it is checked out.
get_filename_component(source "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${source}/=")
