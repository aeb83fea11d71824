# Cross-builds the game and its in-process tests for 64-bit Windows with Debian's MinGW-w64
# compiler (POSIX threads), against the Windows libraries that scripts/build-windows-libs.sh
# builds from Debian's sources, and runs the test programs under wine (cmake/wine-run.sh).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
#     -DPLUMADRIFT_WINDOWS_PREFIX=/var/cache/plumadrift-ci/windows/prefix
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLUMADRIFT_WINDOWS_PREFIX "/var/cache/plumadrift-ci/windows/prefix" CACHE PATH
    "The Windows libraries the game is built against and its tests run with")
# CMake's own test builds read this file again; they need the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLUMADRIFT_WINDOWS_PREFIX)
set(prefix "${PLUMADRIFT_WINDOWS_PREFIX}")
if(NOT EXISTS "${prefix}/include/SDL2/SDL.h")
  message(FATAL_ERROR "No Windows libraries with SDL2 in ${prefix}: build them with "
                      "scripts/build-windows-libs.sh or set PLUMADRIFT_WINDOWS_PREFIX.")
endif()

set(host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${host}-g++-posix)
set(CMAKE_RC_COMPILER ${host}-windres)
# Libraries, headers and CMake packages from the prefix, and GoogleTest, for the tests run
# under wine, from the prefix of its own that scripts/build-windows-libs.sh keeps beside it.
set(CMAKE_FIND_ROOT_PATH "${prefix}" "${prefix}/../test-prefix" /usr/${host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libgcc, libstdc++, winpthread) goes into the programs, so that
# only the libraries' DLLs in ${prefix}/bin have to be shipped beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
# The links name the prefix's import libraries by a path that is the same wherever the prefix
# lies: GNU ld orders a program's imports by those paths, and the same commit and libraries
# give the same .exe from any cache (cmake/windows-link.sh).
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/windows-link.sh" "${prefix}")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/windows-link.sh" "${prefix}")

# pkg-config reads the prefix's files only; they name the prefix's folders in full.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The test programs run under wine, with the libraries' DLLs found in the prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env "PLUMADRIFT_WINE_DLLS=${prefix}/bin"
    "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
