# SPDX-License-Identifier: BSD-2-Clause

# Stage musl: preset musl, static, with the program tests run on it

configure build-musl --preset musl -DCMAKE_CXX_FLAGS=-Werror
# musl has no fortified functions: configuring says so, and adds nothing for them.
if grep -q "^-- Hardening added: .*fortify" <<<"$configure_log" ||
    ! grep -q "^-- Hardening not added: fortify" <<<"$configure_log"; then
    echo "the musl build claims fortify, or does not say it left it out" >&2
    exit 1
fi
"$cmake_command" --build build-musl --parallel
"$cmake_command" --build build-musl --parallel \
    --target tessivane_bench_noop tessivane_bench_cpuid_line
# Nothing of glibc: no dynamic loader, no shared library, none of glibc's own names.
if readelf -lW build-musl/tessivane | grep -q INTERP ||
    readelf -dW build-musl/tessivane | grep -q NEEDED ||
    grep -q GLIBC build-musl/tessivane; then
    echo "build-musl/tessivane is not a static musl program" >&2
    exit 1
fi
echo "build-musl/tessivane: static, $(stat -c %s build-musl/tessivane) bytes"
compare_builds musl --preset musl
# The emulated tests among them, which run the musl program under each processor model: none of
# them may be skipped.
program_tests build-musl/tessivane
rm -rf build-musl
