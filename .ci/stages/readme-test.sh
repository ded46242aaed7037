# SPDX-License-Identifier: BSD-2-Clause

# Stage readme-test: the README's test command, with g++ and warnings as errors

local test_command
test_command=$(readme_block test-command)
[ -n "$test_command" ] || { echo "no test command found in README.md" >&2; exit 1; }
echo "$test_command"
# From an empty build directory: CMake keeps the flags of an earlier configuration.
rm -rf build
CXXFLAGS=-Werror bash -c "$test_command" 2>&1 | tee "$scratch/readme-test.log"
no_warning "$(cat "$scratch/readme-test.log")"
# On a machine with the tools that the tests look for, no test is skipped.
skipped_as_named "$scratch/readme-test.log"
rm "$scratch/readme-test.log"
# The benchmark is run by hand, but it must keep building.
"$cmake_command" --build build --parallel \
    --target tessivane_startup_bench tessivane_bench_noop tessivane_bench_cpuid_line
