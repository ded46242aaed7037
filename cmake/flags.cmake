# SPDX-License-Identifier: BSD-2-Clause

# Compiler and linker flags for a build that distributions can ship: the packager's CPPFLAGS, a
# program that needs the C library alone, file names that do not depend on where the tree was
# built, and hardening.
#
# Hardening is on by default wherever the compiler and linker accept it, but the flags that the
# builder gave for compiling and linking the program (CXXFLAGS, CPPFLAGS, LDFLAGS, or the same as
# CMake variables, for every configuration or for one) win: where those of a configuration already
# say something about one of these protections, in either direction, it is left to them in that
# configuration. Each configuration that this build can build (build_configs) is read on its own.
#
# Sets TESSIVANE_HARDENING to the protections this build adds itself, out of pie, stack_protector,
# fortify, relro and now, separated by commas, for the tests to check: a generator expression
# that gives those of the configuration built.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

# CMake reads CXXFLAGS and LDFLAGS from the environment when first configured, but not CPPFLAGS,
# where packagers put _FORTIFY_SOURCE among others. Kept in the cache in the same way.
set(TESSIVANE_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
    "Preprocessor flags for every compilation (from CPPFLAGS when first configured)")
# Some packaging tools (debhelper among them) fold CPPFLAGS into CXXFLAGS for CMake themselves:
# where the C++ flags already hold them, word for word, they are not added a second time.
string(FIND " ${CMAKE_CXX_FLAGS} " " ${TESSIVANE_CPPFLAGS} " cppflags_at)
if(TESSIVANE_CPPFLAGS AND cppflags_at EQUAL -1)
  # Ahead of the compiler flags, as make's rules place them.
  set(CMAKE_CXX_FLAGS "${TESSIVANE_CPPFLAGS} ${CMAKE_CXX_FLAGS}")
endif()

set(CMAKE_REQUIRED_QUIET ON)

# The C++ driver links the C++ runtime (libstdc++, libm, libgcc_s), of which the program uses
# nothing: linked only where something uses it, the program needs the C library alone. The tests
# check that, and that a static program holds none of the C++ runtime's code.
check_linker_flag(CXX LINKER:--as-needed TESSIVANE_HAVE_AS_NEEDED)
if(TESSIVANE_HAVE_AS_NEEDED)
  add_link_options(LINKER:--as-needed)
endif()

# Source file names are recorded relative to the source tree, so that an assertion names
# src/x86.cpp, and the program is the same byte for byte wherever the tree and the build lie.
# The compiler matches each mapped directory as the start of a file name, character by character:
# a build directory called s would also match the source tree's src/. So the source tree is
# mapped, then the build directory, which may lie inside it, then each directory of the tree that
# holds compiled sources, whole: the compiler takes the last that matches (g++) or the longest
# (clang++), and both take the same here.
# The check asks with directories of no particular name: the compile line of a check splits its
# options at spaces, which directory names may hold.
check_cxx_compiler_flag(-ffile-prefix-map=/source=. TESSIVANE_HAVE_FILE_PREFIX_MAP)
if(TESSIVANE_HAVE_FILE_PREFIX_MAP)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
                      "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
  foreach(dir src tests bench)
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/${dir}/=${dir}/")
  endforeach()
else()
  message(WARNING "The compiler lacks -ffile-prefix-map: the program records the directories of "
          "the source tree and the build, and builds in other directories differ.")
endif()

# What the compiler, the linker and the C library offer, asked once for every configuration.
#
# A position-independent executable, so that the program's own addresses are randomised too. Not
# for a static link: musl-gcc cannot link a static position-independent program, and clang warns
# that it ignores -pie beside -static. CMake's own check also lets the builder's
# CMAKE_POSITION_INDEPENDENT_CODE choose either way.
if(NOT TESSIVANE_STATIC)
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
endif()
check_cxx_compiler_flag(-fstack-protector-strong TESSIVANE_HAVE_STACK_PROTECTOR)
# _FORTIFY_SOURCE needs the optimiser, and glibc warns when it is defined without it; some
# compilers already define it themselves when optimising. It is added only where the C library's
# headers act on it (glibc's, and the BSD libraries' that have it): musl's have no fortified
# functions, and there it would change nothing.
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
# Relocations made read-only after start-up, and all of them resolved then, so that none is left
# writable. A static program has nothing for a dynamic loader to bind.
check_linker_flag(CXX LINKER:-z,relro TESSIVANE_HAVE_relro)
if(NOT TESSIVANE_STATIC)
  check_linker_flag(CXX LINKER:-z,now TESSIVANE_HAVE_now)
endif()
unset(CMAKE_REQUIRED_QUIET)

# hardening_report(WHAT CONFIG ITEMS): the configure line on what CONFIG gets, naming CONFIG where
# this build has more than one configuration
function(hardening_report what config items)
  if(NOT items)
    return()
  endif()
  if(multi_config)
    set(what "${what} for ${config}")
  endif()
  list(JOIN items ", " items)
  message(STATUS "Hardening ${what}: ${items}")
endfunction()

# harden_link(NAME REGEX OPTION): link the configuration with the linker's OPTION, where the
# linker takes it, unless its given flags match REGEX: the compiler flags reach the link too.
macro(harden_link name regex option)
  if(given MATCHES "${regex}")
    list(APPEND left ${name})
  elseif(TESSIVANE_HAVE_${name})
    add_link_options("$<${in_config}:LINKER:${option}>")
    list(APPEND added ${name})
  endif()
endmacro()

set(TESSIVANE_HARDENING "")
# A build with no build type, as inside a project that chose none, is read as one configuration
# that has no flags of its own.
set(configs_read ${build_configs})
if(NOT multi_config AND NOT build_configs)
  set(configs_read "<none>")
endif()
foreach(config IN LISTS configs_read)
  if(config STREQUAL "<none>")
    set(upper "")
    set(in_config 1)
  else()
    string(TOUPPER "${config}" upper)
    set(in_config "$<CONFIG:${config}>")
  endif()
  # What the builder chose for this configuration, to look for choices in.
  set(compile_flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}} ")
  set(given " ${compile_flags} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${upper}} ")
  set(added "")
  set(left "")
  set(not_added "")

  if(DEFINED CMAKE_POSITION_INDEPENDENT_CODE OR
     given MATCHES " -(f(no-)?(pie|PIE)|no-pie|pie|static-pie) ")
    list(APPEND left pie)
  elseif(NOT TESSIVANE_STATIC AND CMAKE_CXX_LINK_PIE_SUPPORTED)
    # As CMake's own POSITION_INDEPENDENT_CODE has it: libraries compiled as position-independent
    # code, and the program's own sources for an executable.
    add_compile_options("$<${in_config}:$<IF:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,\
${CMAKE_CXX_COMPILE_OPTIONS_PIE},${CMAKE_CXX_COMPILE_OPTIONS_PIC}>>")
    foreach(option IN LISTS CMAKE_CXX_LINK_OPTIONS_PIE)
      add_link_options("$<${in_config}:${option}>")
    endforeach()
    list(APPEND added pie)
  endif()

  if(compile_flags MATCHES " -f(no-)?stack-protector")
    list(APPEND left stack_protector)
  elseif(TESSIVANE_HAVE_STACK_PROTECTOR)
    add_compile_options("$<${in_config}:-fstack-protector-strong>")
    list(APPEND added stack_protector)
  endif()

  # The last optimisation option decides, as for the compiler.
  set(optimisation "")
  string(REGEX MATCHALL " -O[^ ]*" optimisations "${compile_flags}")
  if(optimisations)
    list(POP_BACK optimisations optimisation)
  endif()
  if(compile_flags MATCHES "_FORTIFY_SOURCE")
    list(APPEND left fortify)
  elseif(TESSIVANE_FORTIFY_UNDEFINED AND NOT TESSIVANE_HAVE_FORTIFY)
    list(APPEND not_added "fortify (the C library has no fortified functions)")
  elseif(NOT TESSIVANE_FORTIFY_UNDEFINED)
    # The compiler defines it itself, where it optimises.
  elseif(NOT optimisation OR optimisation STREQUAL " -O0")
    list(APPEND not_added "fortify (not optimised)")
  else()
    add_compile_definitions("$<${in_config}:_FORTIFY_SOURCE=2>")
    list(APPEND added fortify)
  endif()

  harden_link(relro "-z[, ]*(no)?relro" -z,relro)
  harden_link(now "-z[, ]*(now|lazy)" -z,now)

  if(added)
    hardening_report(added "${config}" "${added}")
  else()
    hardening_report(added "${config}" none)
  endif()
  hardening_report("left to the given flags" "${config}" "${left}")
  hardening_report("not added" "${config}" "${not_added}")
  list(JOIN added "," added)
  string(APPEND TESSIVANE_HARDENING "$<${in_config}:${added}>")
endforeach()
