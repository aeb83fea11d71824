# Cross-builds the game and its in-process tests for 64-bit ARM with Debian's cross compiler
# (g++-aarch64-linux-gnu), against the arm64 libraries unpacked in a system folder of their own
# (scripts/test-arm64.sh makes it), and runs the test programs under qemu's user-mode emulation.
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-toolchain.cmake \
#     -DPLUMADRIFT_ARM64_SYSROOT=/var/cache/plumadrift-ci/arm64/sysroot
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(PLUMADRIFT_ARM64_SYSROOT "/var/cache/plumadrift-ci/arm64/sysroot" CACHE PATH
    "The unpacked arm64 system the game is built against and its tests run on")
# CMake's own test builds read this file again; they need the same folder. Otherwise they
# take the default one, and CMake, which learns the compiler's own include folders from them,
# would not know the given system's for one and name it before the C++ library's headers.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLUMADRIFT_ARM64_SYSROOT)
set(sysroot "${PLUMADRIFT_ARM64_SYSROOT}")
if(NOT EXISTS "${sysroot}/usr/include/SDL2/SDL.h")
  message(FATAL_ERROR "No arm64 system with SDL2 in ${sysroot}: make it with "
                      "scripts/test-arm64.sh or set PLUMADRIFT_ARM64_SYSROOT.")
endif()

set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${sysroot}")
set(CMAKE_FIND_ROOT_PATH "${sysroot}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the arm64 system's files and puts its folder before their paths.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${sysroot}/usr/lib/aarch64-linux-gnu/pkgconfig:${sysroot}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${sysroot}")

# The test programs run under qemu, which finds the arm64 loader and libraries in the system
# (QEMU_LD_PREFIX), through a script that lets GoogleTest's death tests start them anew.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env "QEMU_LD_PREFIX=${sysroot}"
    "${CMAKE_CURRENT_LIST_DIR}/qemu-arm64.sh")
