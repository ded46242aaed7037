# SPDX-License-Identifier: BSD-2-Clause

# Stage sanitize: every test with preset sanitize; the sanitizers in the program however their flags come

# The sanitizers reach the program however their flags are given: every test once, under the
# preset's Debug flags; for the other ways, the program built alone, with the runtime in it and
# the tests that look at it run on it, skipping those that a sanitized program cannot pass.
local sanitizers
sanitizers=$(sanitizer_flags)
echo "-- preset sanitize, CMAKE_CXX_FLAGS_DEBUG as a developer's Debug build: every test"
skips=$sanitizer_skips CXXFLAGS=-Werror flag_suite build-sanitize --preset sanitize
sanitized yes build-sanitize/tessivane
echo "-- CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS"
packaged_build build-sanitize --preset clang -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-Werror $sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
sanitized yes build-sanitize/tessivane
skips=$sanitizer_skips program_tests build-sanitize/tessivane
echo "-- CXXFLAGS and LDFLAGS"
CXXFLAGS="-Werror $sanitizers" LDFLAGS="$sanitizers" packaged_build build-sanitize \
    --preset clang -DCMAKE_BUILD_TYPE=Debug
sanitized yes build-sanitize/tessivane
skips=$sanitizer_skips program_tests build-sanitize/tessivane
echo "-- the preset's CMAKE_CXX_FLAGS_DEBUG in a Release build, which builds without them"
CXXFLAGS=-Werror packaged_build build-sanitize --preset sanitize -DCMAKE_BUILD_TYPE=Release
sanitized no build-sanitize/tessivane
rm -rf build-sanitize
