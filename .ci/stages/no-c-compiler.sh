# SPDX-License-Identifier: BSD-2-Clause

# Stage no-c-compiler: every test, with CC naming no compiler; nothing in the build is C

CC=/nonexistent/cc CXXFLAGS=-Werror flag_suite build-no-cc
if grep "^CMAKE_C_COMPILER" build-no-cc/CMakeCache.txt; then
    echo "the build has a C compiler" >&2
    exit 1
fi
echo "no C compiler in the build"
rm -rf build-no-cc
