# SPDX-License-Identifier: BSD-2-Clause

# Stage lto: every test, optimised at link time

CXXFLAGS="-O2 -flto=auto -ffat-lto-objects -Werror" flag_suite build-lto
rm -rf build-lto
