// SPDX-License-Identifier: BSD-2-Clause

// The shipped program on processors this machine is not: qemu's user-mode emulator answers CPUID
// as the chosen model would. For each model, the raw registers from the dump helper go into a
// fake processor, and the program's real CPUID path must print exactly what the report code
// prints for that fake.

#include "announcements.h"
#include "fake_cpu.h"
#include "process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string binary = TESSIVANE_BINARY;
const std::string dump = CPUID_DUMP;

// Models whose ranges are cut short, whose vendor is changed, or that bring 3DNow! to 64-bit
// code, besides the ones listed.
const char *const variants[] = {
    "max,level=5",
    "max,level=6",
    "max,xlevel=0x80000000",
    "max,xlevel=0x80000001",
    "max,xlevel2=0xC0000001,vendor=CentaurHauls",
    "athlon,+lm,+syscall",
    "phenom",
};

#if defined(__i386__)
const char emulator_name[] = "qemu-i386";
#else
const char emulator_name[] = "qemu-x86_64";
#endif

// The emulator, or "" with the reason to skip in why.
std::string qemu(std::string &why) {
    if (is_sanitized(binary) || is_sanitized(dump)) {
        why = "sanitizer runtimes do not run under qemu's user-mode emulation";
        return "";
    }
    const std::string found = find_in_path(emulator_name);
    if (found.empty())
        why = std::string(emulator_name) + " is not installed (Debian package qemu-user)";
    return found;
}

// Every model that `qemu-x86_64 -cpu help` (or qemu-i386's) lists, aliases included.
std::vector<std::string> models(const std::string &qemu) {
    // qemu exits with status 1 after listing them.
    const Outcome help = run_program(qemu, {qemu, "-cpu", "help"});
    std::vector<std::string> names;
    std::istringstream lines(help.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string arch, name;
        if (words >> arch >> name && arch == "x86")
            names.push_back(name);
    }
    return names;
}

struct Emulation {
    std::string cannot_run; // why the model cannot run this build's programs, if it cannot
    FakeCpu cpu{0, 0, 0};
    std::string line; // what the program printed under the model
};

// Runs the dump helper and the program under one model. Standard error is not compared: qemu
// warns there about features it cannot emulate.
Emulation emulate(const std::string &qemu, const std::string &model) {
    Emulation e;
    const Outcome raw = run_program(qemu, {qemu, "-cpu", model, dump});
    if (raw.status != 0 && raw.err.find("does not support 64 bit mode") != std::string::npos) {
        e.cannot_run = "no 64-bit mode";
        return e;
    }
    // Debian's 32-bit C library is built for the i686 and starts with CMOV, which the 486 and
    // the first Pentium lack: the helper then dies before printing anything.
    if (raw.status == 128 + SIGILL && raw.out.empty()) {
        e.cannot_run = "an illegal instruction before main, in the C library";
        return e;
    }
    EXPECT_EQ(raw.status, 0) << raw.err;
    EXPECT_EQ(read_dump(raw.out, e.cpu), 8) << raw.out;
    const Outcome shipped = run_program(qemu, {qemu, "-cpu", model, binary});
    EXPECT_EQ(shipped.status, 0) << shipped.err;
    e.line = shipped.out;
    return e;
}

TEST(Emulated, EveryModelAgreesWithTheReportCode) {
    std::string why;
    const std::string q = qemu(why);
    if (q.empty())
        GTEST_SKIP() << why;
    std::vector<std::string> all = models(q);
    ASSERT_GT(all.size(), 20u) << "qemu listed too few models";
    all.insert(all.end(), std::begin(variants), std::end(variants));

    int ran = 0;
    std::string skipped;
    for (const std::string &model : all) {
        SCOPED_TRACE("-cpu " + model);
        Emulation e = emulate(q, model);
        if (!e.cannot_run.empty()) {
            skipped += "  " + model + ": " + e.cannot_run + "\n";
            continue;
        }
        ++ran;
        EXPECT_EQ(e.line, report(e.cpu));
        std::printf("%-44s %s", model.c_str(), e.line.c_str());
    }
    std::printf("%d models ran under %s; skipped, as they cannot run this build's programs:\n%s",
                ran, emulator_name, skipped.c_str());
    EXPECT_GT(ran, 20);
}

// Whether the report line holds the name as one of its words.
bool has_name(std::string line, const std::string &name) {
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    return (line + " ").find(" " + name + " ") != std::string::npos;
}

// Whether one of the name's announcements lies outside the given leaf.
bool announced_outside(const std::string &name, uint32_t leaf) {
    for (const Announcement &row : manual)
        if (row.name == name && row.leaf != leaf)
            return true;
    return false;
}

// A report line: the key, then the names, then a line-feed.
void expect_report_line(const std::string &line) {
    EXPECT_EQ(line.rfind("CPU_FLAGS_X86:", 0), 0u) << line;
    EXPECT_TRUE(!line.empty() && line.back() == '\n') << line;
}

// Under the model `cut`, a range cut short ends before `leaf`, whatever the emulator answers
// there: the names announced only in that leaf are gone, and those of the whole model's names
// that are announced elsewhere stay, one at least.
void expect_cut_hides(const std::string &qemu, const std::string &whole, const char *cut,
                      uint32_t leaf) {
    SCOPED_TRACE(std::string("-cpu ") + cut);
    const std::string line = emulate(qemu, cut).line;
    expect_report_line(line);
    int kept = 0;
    for (const std::string &name : names_where([](const Announcement &) { return true; })) {
        if (!announced_outside(name, leaf)) {
            EXPECT_FALSE(has_name(line, name)) << name << " in " << line;
        } else if (has_name(whole, name)) {
            ++kept;
            EXPECT_TRUE(has_name(line, name)) << name << " not in " << line;
        }
    }
    EXPECT_GT(kept, 0) << "the whole model announces nothing outside leaf 0x" << std::hex << leaf
                       << ": " << whole;
}

TEST(Emulated, CutShortRangesHideTheirLeaves) {
    std::string why;
    const std::string q = qemu(why);
    if (q.empty())
        GTEST_SKIP() << why;

    const std::string whole = emulate(q, "max").line;
    expect_report_line(whole);
    // Leaf 7 lies beyond a standard range that ends at 5.
    expect_cut_hides(q, whole, "max,level=5", 7);
    // With the extended range ending at its base, leaf 0x80000001 is beyond it.
    expect_cut_hides(q, whole, "max,xlevel=0x80000000", 0x80000001);
}

} // namespace
