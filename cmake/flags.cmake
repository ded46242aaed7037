# SPDX-License-Identifier: BSD-2-Clause

# Compiler and linker flags for a build that distributions can ship: the packager's CPPFLAGS,
# file names that do not depend on where the tree was built, and hardening.
#
# Hardening is on by default wherever the compiler and linker accept it, but the flags that the
# builder gave for compiling and linking the program (CXXFLAGS, CPPFLAGS, LDFLAGS, or the same as
# CMake variables) win: where they already say something about one of these protections, in either
# direction, it is left to them. The C flags are the C++ flags here (see CMakeLists.txt).
#
# Sets TESSIVANE_HARDENING to the protections this build adds itself, out of pie, stack_protector,
# fortify, relro and now, for the tests to check.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# CMake reads CFLAGS, CXXFLAGS and LDFLAGS from the environment when first configured, but not
# CPPFLAGS, where packagers put _FORTIFY_SOURCE among others. Kept in the cache in the same way.
set(TESSIVANE_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "Preprocessor flags for every compilation (from CPPFLAGS when first configured)")
# Some packaging tools (debhelper among them) fold CPPFLAGS into CXXFLAGS for CMake themselves:
# where the C++ flags already hold them, word for word, they are not added a second time.
string(FIND " ${CMAKE_CXX_FLAGS} " " ${TESSIVANE_CPPFLAGS} " cppflags_at)
if(TESSIVANE_CPPFLAGS AND cppflags_at EQUAL -1)
  # Ahead of the compiler flags, as make's rules place them.
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS "${TESSIVANE_CPPFLAGS} ${CMAKE_${lang}_FLAGS}")
  endforeach()
endif()

# Everything the builder chose, to look for earlier choices in.
set(chosen_compile_flags " ${CMAKE_CXX_FLAGS}")
set(chosen_link_flags " ${CMAKE_EXE_LINKER_FLAGS}")
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  string(APPEND chosen_compile_flags " ${CMAKE_CXX_FLAGS_${config}}")
  string(APPEND chosen_link_flags " ${CMAKE_EXE_LINKER_FLAGS_${config}}")
endforeach()
set(chosen_flags "${chosen_compile_flags} ${chosen_link_flags}")

# Source file names are recorded relative to the source tree, so that an assertion names
# src/x86.cpp, and the program is the same byte for byte wherever the tree and the build lie.
# The build directory is mapped last: it may lie inside the source tree, and the last match wins.
# The check asks with directories of no particular name: the compile line of a check splits its
# options at spaces, which directory names may hold.
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_compiler_flag(-ffile-prefix-map=/source=. TESSIVANE_HAVE_FILE_PREFIX_MAP)
if(TESSIVANE_HAVE_FILE_PREFIX_MAP)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
else()
  message(WARNING "The compiler lacks -ffile-prefix-map: the program records the directories of "
          "the source tree and the build, and builds in other directories differ.")
endif()

set(TESSIVANE_HARDENING "")
set(left_to_builder "")

# A position-independent executable, so that the program's own addresses are randomised too. Not
# for a static link: musl-gcc cannot link a static position-independent program, and clang warns
# that it ignores -pie beside -static.
if(chosen_flags MATCHES " -(f(no-)?(pie|PIE)|no-pie|pie|static-pie)( |$)")
  list(APPEND left_to_builder pie)
elseif(NOT TESSIVANE_STATIC)
  # The C compiler driver links the program and is asked too, but without the C++ flags, which
  # it takes only for linking: a C test program would not compile with some of them.
  set(flags_for_linking "${CMAKE_C_FLAGS}")
  set(CMAKE_C_FLAGS "")
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES C CXX)
  set(CMAKE_C_FLAGS "${flags_for_linking}")
  if(CMAKE_C_LINK_PIE_SUPPORTED AND CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    list(APPEND TESSIVANE_HARDENING pie)
  endif()
endif()

if(chosen_compile_flags MATCHES " -f(no-)?stack-protector")
  list(APPEND left_to_builder stack_protector)
else()
  check_cxx_compiler_flag(-fstack-protector-strong TESSIVANE_HAVE_STACK_PROTECTOR)
  if(TESSIVANE_HAVE_STACK_PROTECTOR)
    add_compile_options(-fstack-protector-strong)
    list(APPEND TESSIVANE_HARDENING stack_protector)
  endif()
endif()

# _FORTIFY_SOURCE needs the optimiser, and glibc warns when it is defined without it; some
# compilers already define it themselves when optimising. It is added only where the C library's
# headers act on it (glibc's, and the BSD libraries' that have it): musl's have no fortified
# functions, and there it would change nothing.
if(chosen_compile_flags MATCHES "_FORTIFY_SOURCE")
  list(APPEND left_to_builder fortify)
else()
  set(CMAKE_REQUIRED_FLAGS "-O2 -Werror")
  check_cxx_source_compiles([[
#include <stdio.h>
#ifdef _FORTIFY_SOURCE
#error "the compiler defines _FORTIFY_SOURCE itself"
#endif
int main(int argc, char **) { return printf("%d", argc) < 0; }
]] TESSIVANE_FORTIFY_UNDEFINED)
  set(CMAKE_REQUIRED_FLAGS "-O2 -Werror -D_FORTIFY_SOURCE=2")
  check_cxx_source_compiles([[
#include <stdio.h>
#if defined(__USE_FORTIFY_LEVEL) && __USE_FORTIFY_LEVEL > 0
#elif defined(__SSP_FORTIFY_LEVEL) && __SSP_FORTIFY_LEVEL > 0
#else
#error "the C library's headers make nothing of _FORTIFY_SOURCE"
#endif
int main(int argc, char **) { return printf("%d", argc) < 0; }
]] TESSIVANE_HAVE_FORTIFY)
  unset(CMAKE_REQUIRED_FLAGS)
  if(TESSIVANE_FORTIFY_UNDEFINED AND TESSIVANE_HAVE_FORTIFY)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
      list(APPEND TESSIVANE_HARDENING fortify)
    endif()
  elseif(TESSIVANE_FORTIFY_UNDEFINED)
    set(fortify_left_out "the C library has no fortified functions")
  endif()
endif()

# harden_link(NAME REGEX OPTION): link with OPTION, where the linker takes it, unless the given
# flags match REGEX: the compiler flags reach the link too.
macro(harden_link name regex option)
  if(chosen_flags MATCHES "${regex}")
    list(APPEND left_to_builder ${name})
  else()
    check_linker_flag(CXX "${option}" TESSIVANE_HAVE_${name})
    if(TESSIVANE_HAVE_${name})
      add_link_options(${option})
      list(APPEND TESSIVANE_HARDENING ${name})
    endif()
  endif()
endmacro()

# Relocations made read-only after start-up, and all of them resolved then, so that none is left
# writable. A static program has nothing for a dynamic loader to bind.
harden_link(relro "-z[, ]*(no)?relro" LINKER:-z,relro)
if(NOT TESSIVANE_STATIC)
  harden_link(now "-z[, ]*(now|lazy)" LINKER:-z,now)
endif()
unset(CMAKE_REQUIRED_QUIET)

if(TESSIVANE_HARDENING)
  string(REPLACE ";" ", " added "${TESSIVANE_HARDENING}")
else()
  set(added "none")
endif()
message(STATUS "Hardening added: ${added}")
if(left_to_builder)
  string(REPLACE ";" ", " left "${left_to_builder}")
  message(STATUS "Hardening left to the given flags: ${left}")
endif()
if(fortify_left_out)
  message(STATUS "Hardening not added: fortify (${fortify_left_out})")
endif()
