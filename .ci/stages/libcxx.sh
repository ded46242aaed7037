# SPDX-License-Identifier: BSD-2-Clause

# Stage libcxx: every test, with preset libcxx, against GoogleTest compiled from its sources

# Debian's GoogleTest is built against libstdc++ and does not link with libc++: configuring
# says that it compiles the sources instead.
CXXFLAGS=-Werror flag_suite build-libcxx --preset libcxx
grep -q "^-- No installed GoogleTest links for this build: compiling" <<<"$configure_log" ||
    { echo "configuring did not say that it compiles GoogleTest" >&2; exit 1; }
rm -rf build-libcxx
