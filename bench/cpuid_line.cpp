// SPDX-License-Identifier: BSD-2-Clause

// Baseline (b) for the start-up benchmark: the CPUID executions that tessivane makes on the
// processor it runs on, then one line through stdio. Like tessivane, it asks for each of the five
// leaves only where the top of the leaf's range, asked first, reaches it: nine executions on a
// processor without the Centaur range, ten with it.

#include <stdint.h>
#include <stdio.h>

namespace {

void cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
    __asm__ volatile("cpuid"
                     : "=a"(regs[0]), "=b"(regs[1]), "=c"(regs[2]), "=d"(regs[3])
                     : "a"(leaf), "c"(subleaf));
}

} // namespace

int main() {
    const uint32_t queries[5][2] = {
        {0x00000001, 0}, {0x00000007, 0}, {0x00000007, 1}, {0x80000001, 0}, {0xC0000001, 0},
    };
    uint32_t mix = 0;
    for (const auto &q : queries) {
        uint32_t regs[4];
        cpuid(q[0] & 0xF0000000u, 0, regs);
        if (regs[0] < q[0])
            continue;
        cpuid(q[0], q[1], regs);
        mix ^= regs[0] ^ regs[1] ^ regs[2] ^ regs[3];
    }
    printf("CPU_FLAGS_X86: %08x\n", static_cast<unsigned>(mix));
    return 0;
}
