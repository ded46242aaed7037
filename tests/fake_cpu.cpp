// SPDX-License-Identifier: BSD-2-Clause

#include "fake_cpu.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

// Fakes processors for the report code and runs it against them. A FakeCpu holds CPUID answers
// keyed by (leaf, subleaf), filled by hand through set and bit or from the dump helper's text
// through read_dump. report points the shared active_cpu at one fake, so that fake_cpuid, handed
// to print_flags by report_line, answers from that table and logs each query in executed.
FakeCpu *active_cpu = nullptr;

FakeCpu::FakeCpu(uint32_t std_top, uint32_t ext_top, uint32_t centaur_top) {
    answers[{STD_BASE, 0}] = {std_top, 0, 0, 0};
    answers[{EXT_BASE, 0}] = {ext_top, 0, 0, 0};
    answers[{CENTAUR_BASE, 0}] = {centaur_top, 0, 0, 0};
}

FakeCpu &FakeCpu::set(uint32_t leaf, uint32_t subleaf, Regs regs) {
    answers[{leaf, subleaf}] = regs;
    return *this;
}

FakeCpu &FakeCpu::bit(uint32_t leaf, uint32_t subleaf, Reg reg, int bit) {
    // operator[] starts an absent answer at all clear.
    answers[{leaf, subleaf}][reg] |= uint32_t{1} << bit;
    return *this;
}

FakeCpu all_clear() {
    FakeCpu cpu(7, 0x80000001, 0xC0000001);
    // The tops 7, 0x80000001 and 0xC0000001 take in every leaf set here, so none of the five reads
    // the junk in beyond.
    cpu.set(1, 0, {}).set(7, 0, {}).set(7, 1, {}).set(0x80000001, 0, {}).set(0xC0000001, 0, {});
    return cpu;
}

int read_dump(const std::string &text, FakeCpu &cpu) {
    std::istringstream lines(text);
    std::string line;
    int answers = 0;
    while (std::getline(lines, line)) {
        unsigned leaf, subleaf;
        Regs regs;
        // All six fields must scan; a blank or short line returns -1, though earlier lines stay
        // set in cpu.
        if (std::sscanf(line.c_str(), "%x %u %x %x %x %x", &leaf, &subleaf, &regs[0], &regs[1],
                        &regs[2], &regs[3]) != 6)
            return -1;
        cpu.set(leaf, subleaf, regs);
        ++answers;
    }
    return answers;
}

void fake_cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
    if (active_cpu == nullptr)
        throw std::logic_error("fake_cpuid called with no active fake processor");
    active_cpu->executed.emplace_back(leaf, subleaf);
    auto found = active_cpu->answers.find({leaf, subleaf});
    // A query absent from the table gets beyond, all ones unless a test changes it.
    const Regs &answer = found != active_cpu->answers.end() ? found->second : active_cpu->beyond;
    for (int i = 0; i < 4; ++i)
        regs[i] = answer[i];
}

std::string report_line(cpuid_fn *cpuid) {
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    if (out == nullptr)
        throw std::runtime_error("open_memstream failed");
    const int status = print_flags(out, cpuid);
    // text and size are valid only once the stream is flushed or closed, so fclose must come
    // before they are read.
    fclose(out);
    std::string line(text, size);
    free(text);
    if (status != 0)
        throw std::runtime_error("print_flags returned " + std::to_string(status));
    return line;
}

std::string report(FakeCpu &cpu) {
    active_cpu = &cpu;
    std::string line = report_line(fake_cpuid);
    // Cleared afterwards, so any later fake_cpuid with no report running throws instead of using
    // this cpu.
    active_cpu = nullptr;
    return line;
}
