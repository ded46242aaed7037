// SPDX-License-Identifier: BSD-2-Clause

// The built program as a file: what it links, the protections that the build added, its
// assertions, and the directory names it records.

#include "process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string binary = TESSIVANE_BINARY;

// What readelf prints about file with the given options, one line each; empty, with the reason
// in why, where readelf is missing. status gets readelf's exit status.
std::vector<std::string> readelf_of(const std::string &file, const std::string &options,
                                    std::string &why, int &status) {
    const std::string path = find_in_path("readelf");
    if (path.empty()) {
        why = "readelf is not installed (Debian package binutils)";
        return {};
    }
    const Outcome o = run_program(path, {"readelf", "-W", options, file});
    status = o.status;
    std::vector<std::string> lines;
    std::istringstream text(o.out);
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The same about the program, which readelf must be able to read.
std::vector<std::string> readelf(const std::string &options, std::string &why) {
    int status = 0;
    std::vector<std::string> lines = readelf_of(binary, options, why, status);
    EXPECT_EQ(status, 0) << "readelf " << options << " " << binary;
    return lines;
}

bool any_line_has(const std::vector<std::string> &lines, const std::string &text) {
    for (const std::string &line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(Binary, LinksOnlyTheCLibrary) {
    if (is_sanitized(binary))
        GTEST_SKIP() << "sanitizer runtimes bring libraries of their own";
    std::string why;
    const std::vector<std::string> lines = readelf("-dl", why);
    if (!why.empty())
        GTEST_SKIP() << why;
    std::vector<std::string> needed;
    for (const std::string &line : lines) {
        const size_t lib = line.find("Shared library: [");
        if (line.find("(NEEDED)") != std::string::npos && lib != std::string::npos) {
            const std::string name = line.substr(lib + strlen("Shared library: ["));
            needed.push_back(name.substr(0, name.find(']')));
        }
    }
    const bool interpreter = any_line_has(lines, "INTERP");
    // Nothing is imported from the C++ runtime or GCC's support library either.
    for (const std::string &line : readelf("--dyn-syms", why))
        for (const char *version : {"@GLIBCXX_", "@CXXABI_", "@GCC_"})
            EXPECT_EQ(line.find(version), std::string::npos) << line;
#ifdef TESSIVANE_STATIC
    EXPECT_TRUE(needed.empty()) << "a static build needs " << testing::PrintToString(needed);
    EXPECT_FALSE(interpreter) << "a static build asks for a dynamic loader";
#else
#ifdef TESSIVANE_OTHER_BUILD
    // Another build, such as the musl one, may have linked the C library statically.
    if (needed.empty() && !interpreter)
        return;
#endif
    EXPECT_TRUE(interpreter);
    EXPECT_FALSE(needed.empty());
    // The C library's dynamic loader is part of it, and a program that keeps data per thread
    // (the counters of -fprofile-generate) names it too.
    std::string loader;
    for (const std::string &line : lines) {
        const size_t at = line.find("program interpreter: ");
        if (at != std::string::npos) {
            loader = line.substr(at + strlen("program interpreter: "));
            loader = loader.substr(0, loader.find(']'));
            loader = loader.substr(loader.rfind('/') + 1);
        }
    }
    for (const std::string &lib : needed)
        EXPECT_TRUE(lib.rfind("libc.so", 0) == 0 || lib == loader) << "needs " << lib;
#endif
}

// Whether symbol, as readelf names it, is the C++ runtime's (libstdc++'s, libsupc++'s or
// libc++'s): its namespaces, type information and virtual tables, operator new and delete, and
// the ABI's routines, but for those that the C library itself defines.
bool is_cxx_runtime(const std::string &symbol) {
    for (const char *own : {"__cxa_atexit", "__cxa_finalize", "__cxa_thread_atexit_impl"})
        if (symbol == own || symbol.rfind(std::string(own) + "@", 0) == 0)
            return false;
    for (const char *prefix :
         {"_ZSt", "_ZNSt", "_ZNKSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_ZN10__cxxabiv1",
          "_ZNK10__cxxabiv1", "_ZTI", "_ZTS", "_ZTV", "_Znw", "_Zna", "_Zdl", "_Zda", "__cxa_",
          "__gxx_personality", "__dynamic_cast"})
        if (symbol.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The C++ driver links the program, which must take none of the C++ runtime's code into it: a
// static program would carry it silently, and so would a dynamic one linked with
// -static-libstdc++.
TEST(Binary, HoldsNoCodeOfTheCxxRuntime) {
    if (is_sanitized(binary))
        GTEST_SKIP() << "sanitizer runtimes bring C++ code of their own";
    std::string why;
    const std::vector<std::string> lines = readelf("-s", why);
    if (!why.empty())
        GTEST_SKIP() << why;
    if (!any_line_has(lines, "'.symtab'"))
        GTEST_SKIP() << "the program has no symbol table to look in";
    for (const std::string &line : lines) {
        std::istringstream fields(line);
        std::string field, name;
        for (int i = 0; i < 8 && fields >> field; ++i)
            name = i == 7 ? field : "";
        EXPECT_FALSE(is_cxx_runtime(name)) << line;
    }
}

#ifndef TESSIVANE_OTHER_BUILD
// A dynamic program compiled with the stack protector imports the routine that a failed check
// calls, unless no function needs a check. Only optimisation at link time finds that, since the
// report's own functions need one as compiled: then the compiled archives must hold the
// protector, where they hold machine code besides the code for the link-time optimiser
// (-ffat-lto-objects); slim objects show nothing.
void expect_protector_optimised_away(std::string &why) {
    bool optimised_at_link = false, machine_code = true, protector = false;
    for (const char *archive : {REPORT_ARCHIVE, CLI_ARCHIVE}) {
        int status = 0;
        const std::vector<std::string> sections = readelf_of(archive, "-S", why, status);
        const std::vector<std::string> symbols = readelf_of(archive, "-s", why, status);
        // clang's objects for link-time optimisation are LLVM bitcode, which readelf cannot read.
        const bool bitcode = status != 0;
        optimised_at_link = optimised_at_link || bitcode || any_line_has(sections, ".gnu.lto_");
        machine_code = machine_code && !bitcode && !any_line_has(symbols, "__gnu_lto_slim");
        protector = protector || any_line_has(symbols, "__stack_chk_fail");
    }
    EXPECT_TRUE(optimised_at_link) << "the program imports no __stack_chk_fail";
    if (optimised_at_link && machine_code) {
        EXPECT_TRUE(protector) << "the compiled archives call no __stack_chk_fail";
    }
}
#endif

// The protections that the build added, as far as the program shows them: a position-independent
// executable, a read-only relocation segment, every symbol bound at start, and in a dynamic
// program, the stack protector's and the fortified functions' imports.
TEST(Binary, HardenedAsConfigured) {
#ifdef TESSIVANE_OTHER_BUILD
    GTEST_SKIP() << "another build's hardening is that build's";
#else
    const std::string hardening = "," TESSIVANE_HARDENING ",";
    const auto added = [&](const std::string &what) {
        return hardening.find("," + what + ",") != std::string::npos;
    };
    std::string why;
    const std::vector<std::string> header = readelf("-hl", why);
    if (!why.empty())
        GTEST_SKIP() << why;
    const std::vector<std::string> dynamic = readelf("-d", why);
    const std::vector<std::string> imports = readelf("--dyn-syms", why);
    const bool is_dynamic = any_line_has(header, "INTERP");

    if (added("pie")) {
        EXPECT_TRUE(any_line_has(header, "DYN (Position-Independent Executable file)") ||
                    any_line_has(header, "DYN (Shared object file)"));
        EXPECT_TRUE(is_dynamic);
    }
    if (added("relro")) {
        EXPECT_TRUE(any_line_has(header, "GNU_RELRO"));
    }
    if (added("now")) {
        EXPECT_TRUE(any_line_has(dynamic, "BIND_NOW") || any_line_has(dynamic, "Flags: NOW"));
    }
    // A static program carries the C library's own uses of both, so only imports tell.
    if (added("stack_protector") && is_dynamic && !any_line_has(imports, "__stack_chk_fail")) {
        expect_protector_optimised_away(why);
    }
#if defined(__GLIBC__) && !defined(__clang__)
    // glibc fortifies printf for g++ only: for clang++ it has no checked form to offer.
    if (added("fortify") && is_dynamic) {
        EXPECT_TRUE(any_line_has(imports, "_chk@"));
    }
#endif
#endif
}

// The program file's bytes.
std::string program_bytes() {
    const std::string bytes = file_bytes(binary);
    EXPECT_FALSE(bytes.empty()) << binary;
    return bytes;
}

// The feature table's assertions are compiled in whatever NDEBUG the build was given: the program
// holds the text of their expressions (of those that the compiler could not prove always true)
// and, where it is linked dynamically, imports the routine that reports them.
TEST(Binary, KeepsItsAssertions) {
    const std::string bytes = program_bytes();
    int kept = 0;
    for (const char *expression : {"flags[i].type <= CHECK_MAX", "0 && \"CHECK_SENTINEL reached\"",
                                   "0 && \"CHECK_MAX reached\""})
        kept += bytes.find(expression) != std::string::npos;
    EXPECT_GT(kept, 0) << "the program holds the text of none of its assertions";
    std::string why;
    const std::vector<std::string> header = readelf("-l", why);
    if (!why.empty())
        GTEST_SKIP() << why;
    if (any_line_has(header, "INTERP")) {
        EXPECT_TRUE(any_line_has(readelf("--dyn-syms", why), " UND __assert"))
            << "the program imports no assertion routine";
    }
}

// Source files are named relative to the source tree, so that no directory of the build ends up
// in the program, and an assertion names src/x86.cpp.
TEST(Binary, NamesNoDirectoryOfTheBuild) {
    if (is_sanitized(binary))
        GTEST_SKIP() << "the sanitizers record every source file by its full name";
    const std::string bytes = program_bytes();
    EXPECT_NE(bytes.find(std::string("src/x86.cpp") + '\0'), std::string::npos);
    if (bytes.find(".gcda") != std::string::npos)
        GTEST_SKIP() << "the profiling runtime records where its data goes, in the build directory";
    for (const std::string &dir : {std::string(SOURCE_DIR), std::string(BUILD_DIR)})
        EXPECT_EQ(bytes.find(dir), std::string::npos) << dir;
}

} // namespace
