# SPDX-License-Identifier: BSD-2-Clause

# Stage packagers-flags: packagers' flags win without a warning, CPPFLAGS reach a compile once, CFLAGS none

# fortify_definitions DIRECTORY: how many times -D_FORTIFY_SOURCE stands on the report's compile
# line
fortify_definitions() {
    report_compile_line "$1" | grep -o -- "-D_FORTIFY_SOURCE=[0-9]*" | wc -l
}

# Debian's own flags, with _FORTIFY_SOURCE in CPPFLAGS; the same as debhelper hands them to
# CMake, with CPPFLAGS folded into the compiler flags too; then flags that choose against each
# of the build's own protections; then C flags, which choose nothing. Warnings are errors, so
# a clash of definitions fails the build. Debian's flags hold C flags as well, which the build
# does not read.
(
    eval "$(dpkg-buildflags --export=sh)"
    export CXXFLAGS="$CXXFLAGS -Werror"
    packaged_build build-dpkg
    hardening_is build-dpkg/tessivane "${all_five[@]}"
    [ "$(fortify_definitions build-dpkg)" -eq 1 ]
)
(
    eval "$(dpkg-buildflags --export=sh)"
    export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS -Werror $CPPFLAGS"
    packaged_build build-debhelper
    hardening_is build-debhelper/tessivane "${all_five[@]}"
    [ "$(fortify_definitions build-debhelper)" -eq 1 ] ||
        { echo "CPPFLAGS reach the compiler twice, as debhelper passes them" >&2; exit 1; }
    echo "CPPFLAGS folded into CXXFLAGS: -D_FORTIFY_SOURCE once on each compile line"
)
(
    export CPPFLAGS=-D_FORTIFY_SOURCE=3 CXXFLAGS="-fno-stack-protector -Werror"
    export LDFLAGS="-no-pie -Wl,-z,lazy"
    packaged_build build-against
    hardening_is build-against/tessivane \
        "Position Independent Executable: no, normal executable!" \
        "Stack protected: no, not found!" "Fortify Source functions: yes" \
        "Immediate binding: no, not found!"
    report_compile_line build-against | grep -q -- "-D_FORTIFY_SOURCE=3"
)
(
    # C flags play no part: they decide no protection, and a flag that no compiler knows
    # changes nothing.
    export CFLAGS="-fno-stack-protector -fno-such-flag" CXXFLAGS=-Werror
    packaged_build build-cflags
    hardening_is build-cflags/tessivane "${all_five[@]}"
)
rm -rf build-dpkg build-debhelper build-against build-cflags
