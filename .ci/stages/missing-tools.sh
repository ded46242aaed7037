# SPDX-License-Identifier: BSD-2-Clause

# Stage missing-tools: the README's test command without qemu and readelf says what it skips, and passes

# As on a machine without qemu-user and binutils' readelf: each hidden behind /dev/null, which is
# not executable, in a mount namespace. The test command must pass, and its own output must name
# the tests that it skips and the package that would run them.
can_unshare || return 0
local tool path hide="" tree=$scratch/no-tools
for tool in qemu-x86_64 readelf; do
    path=$(command -v "$tool")
    hide+="mount --bind /dev/null $(readlink -f "$path") && "
done
copy_tree "$tree"
(cd "$tree" && unshare --mount --propagation private bash -c \
    "$hide CXXFLAGS=-Werror $(readme_block test-command)") | tee "$scratch/no-tools.log"
for expected in \
    "qemu-x86_64 not found in PATH (Debian package qemu-user): the emulated tests will be skipped" \
    "readelf not found in PATH (Debian package binutils): the Binary tests that read the program's ELF headers will be skipped"; do
    grep -qF "$expected" "$scratch/no-tools.log" ||
        { echo "the test command did not say: $expected" >&2; exit 1; }
done
no_warning "$(cat "$scratch/no-tools.log")"
skips="$emulated_tests Binary.LinksOnlyTheCLibrary Binary.HoldsNoCodeOfTheCxxRuntime
    Binary.HardenedAsConfigured Binary.KeepsItsAssertions" skipped_as_named "$scratch/no-tools.log"
rm -rf "$tree" "$scratch/no-tools.log"
