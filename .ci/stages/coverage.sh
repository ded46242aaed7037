# SPDX-License-Identifier: BSD-2-Clause

# Stage coverage: every test, built for coverage

# The coverage runtime records the build directory, where it writes its data.
skips=Binary.NamesNoDirectoryOfTheBuild CXXFLAGS="--coverage -Werror" flag_suite build-coverage
rm -rf build-coverage
