# SPDX-License-Identifier: BSD-2-Clause

# 32-bit x86 (i686) Linux, built by the host's own compiler with -m32 and Debian's 32-bit
# libraries (g++-multilib):
#   cmake -B build-i686 --toolchain cmake/i686-linux-gnu.cmake
#
# Where the kernel runs 32-bit programs, as x86-64 Linux kernels usually do, the tests run the
# 32-bit programs directly, on this processor. Where it does not, every test runs under qemu-i386
# (Debian package qemu-user). Configuring finds out which holds by running a 32-bit program, and
# says which it chose; -DTESSIVANE_I686_NATIVE=OFF runs every test under qemu-i386 all the same.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

# CXX chooses the compiler (c++ by default). -m32 is part of the compiler command itself, so that
# no compiler flags given when configuring can drop it. Nothing in the build is C, GoogleTest
# included where the tests compile it from its sources, so no C compiler is chosen.
if(DEFINED ENV{CXX})
  separate_arguments(compiler UNIX_COMMAND "$ENV{CXX}")
else()
  set(compiler c++)
endif()
set(CMAKE_CXX_COMPILER ${compiler} -m32)

# The checks below are made once a configuration, by the build itself: CMake reads this file more
# than once, and again for each of its own checks.
get_property(in_check GLOBAL PROPERTY IN_TRY_COMPILE)
get_property(checked GLOBAL PROPERTY TESSIVANE_I686_CHECKED)
if(NOT in_check AND NOT checked)
  set_property(GLOBAL PROPERTY TESSIVANE_I686_CHECKED TRUE)
  # A 32-bit program from the compiler. Without the 32-bit libraries, CMake's own compiler check
  # would fail with a page of linker output instead.
  set(probe_dir "${CMAKE_BINARY_DIR}/CMakeFiles/i686-probe")
  file(MAKE_DIRECTORY "${probe_dir}")
  file(WRITE "${probe_dir}/probe.cpp"
       "#include <cstdio>\nint main() { return std::puts(\"\") < 0; }\n")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} "${probe_dir}/probe.cpp" -o "${probe_dir}/probe"
                  RESULT_VARIABLE built OUTPUT_QUIET ERROR_QUIET)
  if(NOT built EQUAL 0)
    # Stopping here, while CMake is still finding out about the system, would add an error of
    # CMake's own about the build tool: CMakeLists.txt stops with this one as the project starts.
    list(JOIN CMAKE_CXX_COMPILER " " command)
    set_property(GLOBAL PROPERTY TESSIVANE_TOOLCHAIN_ERROR
                 "${command} cannot build 32-bit programs (Debian package g++-multilib)")
    file(REMOVE_RECURSE "${probe_dir}")
    return()
  endif()

  if(NOT DEFINED TESSIVANE_I686_NATIVE)
    execute_process(COMMAND "${probe_dir}/probe" RESULT_VARIABLE ran OUTPUT_QUIET ERROR_QUIET)
    if(ran EQUAL 0)
      set(native ON)
    else()
      set(native OFF)
    endif()
    set(TESSIVANE_I686_NATIVE ${native} CACHE BOOL
        "Run the tests' 32-bit programs directly (ON) or all under qemu-i386 (OFF)")
  endif()
  file(REMOVE_RECURSE "${probe_dir}")

  find_program(TESSIVANE_QEMU_I386 qemu-i386)
  if(TESSIVANE_I686_NATIVE)
    message(STATUS "32-bit programs run on this kernel: the tests run them directly, and "
            "qemu-i386 only for the emulated processor models")
  elseif(TESSIVANE_QEMU_I386)
    message(STATUS "32-bit programs are not run directly here: every test runs under "
            "${TESSIVANE_QEMU_I386}")
  else()
    message(STATUS "32-bit programs do not run on this kernel, and qemu-i386 is not installed "
            "(Debian package qemu-user): the program builds, but its tests cannot run")
  endif()
endif()

if(NOT TESSIVANE_I686_NATIVE AND TESSIVANE_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSIVANE_QEMU_I386})
endif()
