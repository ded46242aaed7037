# SPDX-License-Identifier: BSD-2-Clause

# Stage multi-config: preset multi-config, sanitizers in Debug only: every test in Debug and Release

# multi_config_suite COMPILER: preset multi-config, with the sanitizers of preset sanitize in the
# Debug flags alone, Debug and Release built, and every test run in each; Release needs the C
# library alone and is hardened, with its fortify reported
multi_config_suite() {
    local sanitizers
    sanitizers=$(sanitizer_flags)
    CXX=$1 configure build-multi --preset multi-config -DCMAKE_CXX_FLAGS=-Werror \
        -DCMAKE_CXX_FLAGS_DEBUG="$sanitizers"
    grep -qE "^-- Hardening added for Release: .*fortify" <<<"$configure_log" ||
        { echo "configuring did not report Release's fortify" >&2; exit 1; }
    if "$ctest_command" --test-dir build-multi >"$scratch/no-config.log" 2>&1 ||
        ! grep -q "name the one to test" "$scratch/no-config.log"; then
        cat "$scratch/no-config.log" >&2
        echo "ctest without -C did not stop, naming -C" >&2
        exit 1
    fi
    "$cmake_command" --build build-multi --config Debug --parallel
    skips=$sanitizer_skips checked_ctest --test-dir build-multi -C Debug --output-on-failure \
        --no-tests=error
    "$cmake_command" --build build-multi --config Release --parallel
    checked_ctest --test-dir build-multi -C Release --output-on-failure --no-tests=error
    # The Debug program carries the sanitizers; the Release program does not.
    sanitized yes build-multi/Debug/tessivane
    sanitized no build-multi/Release/tessivane
}

echo "-- g++"
multi_config_suite g++
hardening_is build-multi/Release/tessivane "${all_five[@]}"
echo "-- clang++"
multi_config_suite clang++
rm -rf build-multi "$scratch/no-config.log"
