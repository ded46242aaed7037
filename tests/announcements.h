// SPDX-License-Identifier: BSD-2-Clause

#ifndef TESSIVANE_TESTS_ANNOUNCEMENTS_H
#define TESSIVANE_TESTS_ANNOUNCEMENTS_H

#include "fake_cpu.h"

#include <cstdint>
#include <string>
#include <vector>

// Which CPUID bit announces each name, written down from the processor manuals, independently of
// the program's table, in the order the report prints them.
struct Announcement {
    // The name as the report prints it. Two bits announce mmxext and two announce popcnt, so each
    // of those names has two adjacent rows.
    const char *name;
    // The leaf passed in EAX. 1 and 7 are standard leaves, 0x80000001 is in the extended range and
    // 0xC0000001 is in the Centaur range, and each is read only where its range reaches it.
    uint32_t leaf;
    // The subleaf passed in ECX. It is 1 only for the avx512_bf16 and avx_vnni rows, which read
    // leaf 7 subleaf 1, and 0 for every other row.
    uint32_t subleaf;
    // The output register that holds the announcing bit.
    Reg reg;
    // A bit position from 0 to 31, not a mask. For example, bit 25 of leaf 1 ECX is aes, which the
    // program's table writes as the mask 0x02000000.
    int bit;
};

// clang-format off
inline constexpr Announcement manual[] = {
    {"3dnow",               0x80000001, 0, EDX, 31},
    {"3dnowext",            0x80000001, 0, EDX, 30},
    {"aes",                 1,          0, ECX, 25},
    {"amx_bf16",            7,          0, EDX, 22},
    {"amx_int8",            7,          0, EDX, 25},
    {"amx_tile",            7,          0, EDX, 24},
    {"avx",                 1,          0, ECX, 28},
    {"avx2",                7,          0, EBX, 5 },
    {"avx512_4fmaps",       7,          0, EDX, 3 },
    {"avx512_4vnniw",       7,          0, EDX, 2 },
    {"avx512_bf16",         7,          1, EAX, 5 },
    {"avx512_bitalg",       7,          0, ECX, 12},
    {"avx512_fp16",         7,          0, EDX, 23},
    {"avx512_vbmi2",        7,          0, ECX, 6 },
    {"avx512_vnni",         7,          0, ECX, 11},
    {"avx512_vp2intersect", 7,          0, EDX, 8 },
    {"avx512_vpopcntdq",    7,          0, ECX, 14},
    {"avx512bw",            7,          0, EBX, 30},
    {"avx512cd",            7,          0, EBX, 28},
    {"avx512dq",            7,          0, EBX, 17},
    {"avx512er",            7,          0, EBX, 27},
    {"avx512f",             7,          0, EBX, 16},
    {"avx512ifma",          7,          0, EBX, 21},
    {"avx512pf",            7,          0, EBX, 26},
    {"avx512vbmi",          7,          0, ECX, 1 },
    {"avx512vl",            7,          0, EBX, 31},
    {"avx_vnni",            7,          1, EAX, 4 },
    {"bmi1",                7,          0, EBX, 3 },
    {"bmi2",                7,          0, EBX, 8 },
    {"f16c",                1,          0, ECX, 29},
    {"fma3",                1,          0, ECX, 12},
    {"fma4",                0x80000001, 0, ECX, 16},
    {"mmx",                 1,          0, EDX, 23},
    {"mmxext",              0x80000001, 0, EDX, 22},
    {"mmxext",              1,          0, EDX, 25},
    {"padlock",             0xC0000001, 0, EDX, 10},
    {"pclmul",              1,          0, ECX, 1 },
    {"popcnt",              0x80000001, 0, ECX, 5 },
    {"popcnt",              1,          0, ECX, 23},
    {"rdrand",              1,          0, ECX, 30},
    {"sha",                 7,          0, EBX, 29},
    {"sse",                 1,          0, EDX, 25},
    {"sse2",                1,          0, EDX, 26},
    {"sse3",                1,          0, ECX, 0 },
    {"sse4_1",              1,          0, ECX, 19},
    {"sse4_2",              1,          0, ECX, 20},
    {"sse4a",               0x80000001, 0, ECX, 6 },
    {"ssse3",               1,          0, ECX, 9 },
    {"vpclmulqdq",          7,          0, ECX, 10},
    {"xop",                 0x80000001, 0, ECX, 11},
};
// clang-format on

// The line for a list of names, each after one space.
inline std::string line(const std::vector<std::string> &names) {
    // The prefix has no trailing space, so an empty list gives "CPU_FLAGS_X86:\n", the line the
    // program prints when nothing is announced.
    std::string text = "CPU_FLAGS_X86:";
    for (const std::string &name : names)
        text += " " + name;
    return text + "\n";
}

// Every name of the manual once, in order, that one of the given announcements selects.
template <typename Selected> std::vector<std::string> names_where(Selected selected) {
    std::vector<std::string> names;
    // A name is kept only where it differs from the last one kept. Rows of one name are adjacent,
    // so a selector that picks both popcnt rows still yields popcnt once, as the report prints it.
    for (const Announcement &row : manual)
        if (selected(row) && (names.empty() || names.back() != row.name))
            names.push_back(row.name);
    // Empty when no row is selected, and line then gives the bare prefix.
    return names;
}

#endif
