# SPDX-License-Identifier: BSD-2-Clause

# Stage clang: every test, with preset clang and warnings as errors

CXXFLAGS=-Werror flag_suite build-clang --preset clang
rm -rf build-clang
