# SPDX-License-Identifier: BSD-2-Clause

# Stage i686-qemu: preset i686, the 32-bit build: every test under qemu-i386, as where the kernel cannot run it

configure build-i686-qemu --preset i686 -DTESSIVANE_I686_NATIVE=OFF -DCMAKE_CXX_FLAGS=-Werror
# qemu answers CPUID for its own processor model: the native test is skipped.
skips=Native.TheProgramAgreesWithTheReportCodeOnThisProcessor run_tests build-i686-qemu
rm -rf build-i686-qemu
