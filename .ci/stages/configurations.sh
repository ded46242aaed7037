# SPDX-License-Identifier: BSD-2-Clause

# Stage configurations: the builder's choices for one configuration, a build type of its own, PIC, configuration types or a newer C++

# Flags given for one configuration count in that one only; a build type of the builder's own
# is read like the others; the builder's CMAKE_POSITION_INDEPENDENT_CODE decides either way.
echo "-- Release, beside choices against three protections for Debug"
packaged_build build-config -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -fno-stack-protector -U_FORTIFY_SOURCE" \
    -DCMAKE_EXE_LINKER_FLAGS_DEBUG=-Wl,-z,lazy
hardening_is build-config/tessivane "${all_five[@]}"
echo "-- a build type of the builder's own, None, against the stack protector"
packaged_build build-config -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS_NONE=-fno-stack-protector
grep -qxF -- "-- Hardening left to the given flags: stack_protector" <<<"$configure_log" ||
    { echo "configuring did not leave the stack protector to None's flags" >&2; exit 1; }
hardening_is build-config/tessivane "Stack protected: no, not found!"
echo "-- CMAKE_POSITION_INDEPENDENT_CODE=OFF"
packaged_build build-config -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
if grep -q "^-- Hardening added: .*pie" <<<"$configure_log"; then
    echo "configuring claims a position-independent executable" >&2
    exit 1
fi
hardening_is build-config/tessivane "Position Independent Executable: no, normal executable!"
echo "-- CMAKE_CONFIGURATION_TYPES=Release from a shared cache, with a single-configuration generator"
printf 'set(CMAKE_CONFIGURATION_TYPES Release CACHE STRING "")\n' >"$scratch/shared-cache.cmake"
packaged_build build-config -C "$scratch/shared-cache.cmake"
hardening_is build-config/tessivane "${all_five[@]}"
echo "-- CMAKE_CXX_STANDARD=20"
packaged_build build-config -DCMAKE_CXX_STANDARD=20
report_compile_line build-config | grep -q -- "-std=c++20" ||
    { echo "the build does not compile as C++20" >&2; exit 1; }
rm -rf build-config "$scratch/shared-cache.cmake"
