# SPDX-License-Identifier: BSD-2-Clause

# Stage i686: preset i686, the 32-bit build: every test, run on this processor where the kernel allows

# one_cmake_error LOG: the text of the one error in CMake's output LOG, on one line; fails, showing
# LOG, where LOG holds no error or more than one
one_cmake_error() {
    if [ "$(grep -c "^CMake Error" <<<"$1")" -ne 1 ]; then
        echo "$1" >&2
        echo "configuring did not stop with exactly one error" >&2
        return 1
    fi
    sed -n '/^CMake Error at/,/^$/p' <<<"$1" | sed '1d;/^$/d' | tr -s ' \n' ' ' |
        sed 's/^ //;s/ $//'
}

local log message
# Without the 32-bit libraries, as where neither g++-multilib nor gcc-multilib is installed:
# their directories, /usr/lib32 and gcc's 32/, hidden behind empty ones in a mount namespace.
# Configuring stops with one error, which names the package and which doc/packaging.md quotes
# as it is printed.
if can_unshare; then
    log=$(cmake_command=$cmake_command unshare --mount --propagation private bash -c '
        mount -t tmpfs tmpfs /usr/lib32 &&
        for dir in /usr/lib/gcc/x86_64-linux-gnu/*/32; do mount -t tmpfs tmpfs "$dir"; done &&
        "$cmake_command" --preset i686 -B build-i686-broken' 2>&1) || true
    message=$(one_cmake_error "$log")
    [[ $message == *"(Debian package g++-multilib)" ]] ||
        { echo "configuring without 32-bit libraries names no package: $message" >&2; exit 1; }
    grep -qF "\`$message\`" doc/packaging.md ||
        { echo "doc/packaging.md does not quote: $message" >&2; exit 1; }
    echo "without the 32-bit libraries: $message"
    rm -rf build-i686-broken
fi
# With gcc's 32-bit libraries but not g++'s (gcc-multilib without g++-multilib): the C++
# compiler is the one named.
mkdir -p "$scratch/no-sysroot"
log=$(CXX="c++ --sysroot=$scratch/no-sysroot" "$cmake_command" --preset i686 \
    -B build-i686-broken 2>&1) || true
message=$(one_cmake_error "$log")
[[ $message == "c++ --sysroot="*" -m32 cannot build 32-bit programs (Debian package"* ]] ||
    { echo "without 32-bit C++ libraries, configuring said: $message" >&2; exit 1; }
echo "without the 32-bit C++ libraries: $message"
rm -rf build-i686-broken "$scratch/no-sysroot"

configure build-i686 --preset i686 -DCMAKE_CXX_FLAGS=-Werror
"$cmake_command" --build build-i686 --parallel
# Where the kernel runs the 32-bit programs, the native test runs on this processor; where it
# does not, every program runs under qemu-i386, and the native test is skipped.
local native_skip=Native.TheProgramAgreesWithTheReportCodeOnThisProcessor
if grep -q "^TESSIVANE_I686_NATIVE:BOOL=ON$" build-i686/CMakeCache.txt; then
    native_skip=
fi
skips=$native_skip checked_ctest --test-dir build-i686 --output-on-failure --no-tests=error
rm -rf build-i686
