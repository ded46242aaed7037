// SPDX-License-Identifier: BSD-2-Clause

// The documentation against the program: the manual page's table of extensions row by row, and
// the README's list of names, against the feature table; and the manual's version line against
// the project's.

#include "x86_internal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string name, leaf, subleaf, reg, bit;
};

bool operator==(const Row &a, const Row &b) {
    return a.name == b.name && a.leaf == b.leaf && a.subleaf == b.subleaf && a.reg == b.reg &&
           a.bit == b.bit;
}

void PrintTo(const Row &r, std::ostream *os) {
    *os << r.name << " " << r.leaf << " " << r.subleaf << " " << r.reg << " " << r.bit;
}

std::string manual_page() {
    std::ifstream in(MANUAL_PAGE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows of the extensions table: ".It Li name Ta leaf Ta subleaf Ta register Ta bit".
std::vector<Row> manual_rows() {
    std::istringstream lines(manual_page());
    std::vector<Row> rows;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(".It Li ", 0) != 0)
            continue;
        std::istringstream words(line.substr(7));
        Row r;
        std::string ta[4];
        words >> r.name >> ta[0] >> r.leaf >> ta[1] >> r.subleaf >> ta[2] >> r.reg >> ta[3] >>
            r.bit;
        for (const std::string &t : ta)
            EXPECT_EQ(t, "Ta") << line;
        rows.push_back(r);
    }
    return rows;
}

// A program row as the manual writes it.
Row as_written(const flag_info &row) {
    const char *leaf = "", *subleaf = "\\(em", *reg = "";
    switch (row.type) {
    case CHECK_LEAF1_ECX: leaf = "1", reg = "ECX"; break;
    case CHECK_LEAF1_EDX: leaf = "1", reg = "EDX"; break;
    case CHECK_LEAF7_EBX: leaf = "7", subleaf = "0", reg = "EBX"; break;
    case CHECK_LEAF7_ECX: leaf = "7", subleaf = "0", reg = "ECX"; break;
    case CHECK_LEAF7_EDX: leaf = "7", subleaf = "0", reg = "EDX"; break;
    case CHECK_LEAF7_SUB1_EAX: leaf = "7", subleaf = "1", reg = "EAX"; break;
    case CHECK_EXT1_ECX: leaf = "0x80000001", reg = "ECX"; break;
    case CHECK_EXT1_EDX: leaf = "0x80000001", reg = "EDX"; break;
    case CHECK_CENTAUR1_EDX: leaf = "0xC0000001", reg = "EDX"; break;
    default: ADD_FAILURE() << row.name << " has type " << row.type;
    }
    int bit = 0;
    while (bit < 32 && row.mask != (uint32_t{1} << bit))
        ++bit;
    return Row{row.name, leaf, subleaf, reg, std::to_string(bit)};
}

// The program's table as the documentation writes it.
std::vector<Row> program_rows() {
    std::vector<Row> rows;
    for (size_t i = 0; flags[i].name != nullptr; ++i)
        rows.push_back(as_written(flags[i]));
    return rows;
}

void expect_same_rows(const std::vector<Row> &documented) {
    const std::vector<Row> program = program_rows();
    ASSERT_EQ(documented.size(), program.size());
    for (size_t i = 0; i < program.size(); ++i)
        EXPECT_EQ(documented[i], program[i]) << "row " << i + 1;
}

TEST(ManualPage, TableMatchesTheProgramRowByRow) {
    expect_same_rows(manual_rows());
}

// The names that the README lists, in the code block after its "<!-- names -->" marker, a few
// to a line.
std::vector<std::string> readme_names() {
    std::ifstream in(README);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line) && line != "<!-- names -->") {
    }
    EXPECT_TRUE(std::getline(in, line) && line == "```") << "no list of names in the README";
    while (std::getline(in, line) && line != "```") {
        std::istringstream words(line);
        for (std::string word; words >> word;)
            names.push_back(word);
    }
    return names;
}

TEST(Readme, NamesMatchTheProgram) {
    // The program's names in the order of its table, each once.
    std::vector<std::string> program;
    for (size_t i = 0; flags[i].name != nullptr; ++i)
        if (program.empty() || program.back() != flags[i].name)
            program.push_back(flags[i].name);
    EXPECT_EQ(readme_names(), program);
}

// The program's own version line is checked against the project's with the command line.
TEST(ManualPage, VersionIsTheProjects) {
    const std::string version = "tessivane " TESSIVANE_VERSION;
    EXPECT_NE(manual_page().find("\n.Dq " + version + " ,\n"), std::string::npos)
        << "the manual's version line is not \"" << version << "\"";
}

} // namespace
