// SPDX-License-Identifier: BSD-2-Clause

// The shipped program on this machine's own processor, with no emulator: the dump helper, which
// asks through the compiler's <cpuid.h> and not through the program's code, reads the processor;
// its answers go into a fake processor; and the program's line must be the line that the report
// code prints for that fake. So a fault in the program's own execution of CPUID (a subleaf not
// passed in ECX, registers stored in the wrong order) fails here, wherever the processor announces
// a bit that the fault hides.

#include "fake_cpu.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(Native, TheProgramAgreesWithTheReportCodeOnThisProcessor) {
#ifdef TESSIVANE_EMULATOR
    GTEST_SKIP() << "this build's programs run under " TESSIVANE_EMULATOR
                    ", which answers CPUID for its own processor model, not for this processor";
#endif
    const Outcome raw = run_program(CPUID_DUMP, {"cpuid_dump"});
    ASSERT_EQ(raw.status, 0) << raw.err;
    FakeCpu cpu(0, 0, 0);
    ASSERT_EQ(read_dump(raw.out, cpu), 8) << raw.out;

    const Outcome shipped = run_program(TESSIVANE_BINARY, {"tessivane"});
    EXPECT_EQ(shipped, (Outcome{report(cpu), "", 0})) << "the processor's answers:\n" << raw.out;
    std::printf("%s", shipped.out.c_str());
}

} // namespace
