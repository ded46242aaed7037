# SPDX-License-Identifier: BSD-2-Clause

# Stage bsd-parser: the program tests on a program whose option parser writes as the BSD libraries'

# A wrapper makes glibc's parser write as the BSD libraries' parser does, through warnx and
# prefixed with the program's short name; the program linked with it must pass the program
# tests as a program on another C library.
local line wrapper=$scratch/bsd_getopt_long.o
c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror -c .ci/bsd_getopt_long.cpp -o "$wrapper"
configure build-bsd-parser -DBUILD_TESTING=OFF -DCMAKE_CXX_FLAGS=-Werror \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,--wrap=getopt_long $wrapper"
"$cmake_command" --build build-bsd-parser --parallel
line=$(build-bsd-parser/tessivane -x 2>&1 >/dev/null | head -n1) || true
echo "build-bsd-parser/tessivane -x: $line"
[ "$line" = "tessivane: unknown option -- x" ] ||
    { echo "the stand-in parser is not in effect" >&2; exit 1; }
program_tests build-bsd-parser/tessivane
rm -rf build-bsd-parser "$wrapper"
