# SPDX-License-Identifier: BSD-2-Clause

# x86-64 Linux against musl instead of glibc, linked statically, with Debian's musl-gcc wrapper
# (package musl-tools):
#   cmake -B build-musl --toolchain cmake/x86_64-linux-musl.cmake && cmake --build build-musl
# The program's sources include only C headers, so the wrapper compiles them as C++, and links
# the program with musl's C library alone. REALGCC chooses the gcc behind the wrapper, as usual
# for musl-gcc.
#
# The tests are not built here: GoogleTest and the C++ library are built for glibc. To run the
# tests that look at the program (label program) on this program, configure a build with the
# host's compilers and -DTESSIVANE_TEST_PROGRAM=<this build>/tessivane.

find_program(TESSIVANE_MUSL_GCC musl-gcc)
if(NOT TESSIVANE_MUSL_GCC)
  # CMakeLists.txt stops with this, once CMake has found out about the system and the build tool.
  set_property(GLOBAL PROPERTY TESSIVANE_TOOLCHAIN_ERROR
               "musl-gcc was not found: install musl (Debian package musl-tools)")
endif()
set(CMAKE_CXX_COMPILER ${TESSIVANE_MUSL_GCC})

# Packages only from musl's tree, so that the host's glibc-built GoogleTest is never taken.
set(CMAKE_FIND_ROOT_PATH /usr/lib/x86_64-linux-musl)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(TESSIVANE_STATIC ON CACHE BOOL "Link the C library statically")
set(BUILD_TESTING OFF CACHE BOOL "Build the tests")
