# SPDX-License-Identifier: BSD-2-Clause

# Stage spaces: every test, in a source tree and a build directory whose names hold spaces

copy_tree "$scratch/a source tree"
CXXFLAGS=-Werror flag_suite "$scratch/a build directory" -S "$scratch/a source tree"
rm -rf "$scratch/a source tree" "$scratch/a build directory"
