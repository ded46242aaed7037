# SPDX-License-Identifier: BSD-2-Clause

# Stage static: every test, with preset static (the C library linked statically) and clang++

CXX=clang++ CXXFLAGS=-Werror flag_suite build-static --preset static
rm -rf build-static
