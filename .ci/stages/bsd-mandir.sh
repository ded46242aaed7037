# SPDX-License-Identifier: BSD-2-Clause

# Stage bsd-mandir: the install test with the manual in man/, as GNUInstallDirs has it on some BSDs

# The program and the install test alone: the other tests do not look at where it installs.
CXXFLAGS=-Werror configure build-man -DCMAKE_INSTALL_MANDIR=man
"$cmake_command" --build build-man --parallel --target tessivane tessivane_install_test
checked_ctest --test-dir build-man -R '^Install\.' --output-on-failure --no-tests=error
rm -rf build-man
