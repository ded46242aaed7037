// SPDX-License-Identifier: BSD-2-Clause

// The command line, on the built program run as a separate process: standard output, standard
// error and exit status compared exactly.

#include "fake_cpu.h"
#include "main.h"
#include "process.h"
#include "x86_internal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string binary = TESSIVANE_BINARY;

// Runs the program with argv[0] set to argv0 and the given arguments, in an empty environment.
Outcome run(const std::string &argv0, std::vector<std::string> args, Stdout mode = Stdout::Pipe) {
    args.insert(args.begin(), argv0);
    return run_built(binary, args, mode);
}

std::string usage(const std::string &name) {
    return "Usage: " + name +
           " [options]\n"
           "\n"
           "Options:\n"
           "  -h, --help               print this help message\n"
           "  -V, --version            print program version\n";
}

// The option parser's own diagnostic. Its wording and its prefix belong to the C library: glibc's
// is known here, and begins with the name as started; the BSD libraries write theirs through
// warnx, which begins with the program's short name. For a program on another C library this
// stands in for the parser's line, which must be there and be one line, followed by the usage
// text byte for byte.
const char other_parser_line[] = "<the C library's own diagnostic>\n";

std::string diagnostic(const std::string &name, const std::string &glibc_text) {
#if defined(__GLIBC__) && !defined(TESSIVANE_OTHER_BUILD)
    return name + ": " + glibc_text + "\n";
#else
    (void)name, (void)glibc_text;
    return other_parser_line;
#endif
}

// got with its first line of standard error replaced by the stand-in, where one is expected there
// and the first line holds something.
Outcome with_parser_line_replaced(Outcome got, const Outcome &expected) {
    const size_t end = got.err.find('\n');
    if (expected.err.rfind(other_parser_line, 0) == 0 && end != std::string::npos && end > 0)
        got.err.replace(0, end + 1, other_parser_line);
    return got;
}

TEST(CommandLine, BehaviourTable) {
    const std::string n = binary;
    const std::string report = report_line(execute_cpuid);
    const std::string stray = n + ": unexpected position parameter\n";
    const struct {
        std::vector<std::string> args;
        Outcome expected;
    } cases[] = {
        {{}, {report, "", 0}},
        {{"--"}, {report, "", 0}},
        {{"-h"}, {usage(n), "", 0}},
        {{"--help"}, {usage(n), "", 0}},
        {{"-V"}, {"tessivane 16\n", "", 0}},
        {{"--version"}, {"tessivane 16\n", "", 0}},
        {{"-hV"}, {usage(n), "", 0}},
        {{"-Vh"}, {"tessivane 16\n", "", 0}},
        {{"-V", "--help"}, {"tessivane 16\n", "", 0}},
        {{"-h", "-x"}, {usage(n), "", 0}},
        {{"-x"}, {"", diagnostic(n, "invalid option -- 'x'") + usage(n), 1}},
        {{"-x", "-h"}, {"", diagnostic(n, "invalid option -- 'x'") + usage(n), 1}},
        {{"--bogus"}, {"", diagnostic(n, "unrecognized option '--bogus'") + usage(n), 1}},
        {{"--help=yes"},
         {"", diagnostic(n, "option '--help' doesn't allow an argument") + usage(n), 1}},
        {{"--version=16"},
         {"", diagnostic(n, "option '--version' doesn't allow an argument") + usage(n), 1}},
        {{"word"}, {"", stray + usage(n), 1}},
        {{"--", "word"}, {"", stray + usage(n), 1}},
        {{"--", "-h"}, {"", stray + usage(n), 1}},
        {{"-"}, {"", stray + usage(n), 1}},
        // glibc's, musl's and the BSD libraries' parsers move options ahead of operands (glibc's
        // not where POSIXLY_CORRECT is set, which these runs' empty environment never is).
        {{"word", "-h"}, {usage(n), "", 0}},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const std::string &arg : c.args)
            shown += " " + arg;
        SCOPED_TRACE("arguments:" + shown);
        EXPECT_EQ(with_parser_line_replaced(run(n, c.args), c.expected), c.expected);
    }
}

TEST(CommandLine, ReportLineIsWellFormed) {
    const std::string line = run(binary, {}).out;
    ASSERT_EQ(line.rfind("CPU_FLAGS_X86:", 0), 0u) << line;
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find("  "), std::string::npos) << line;
    EXPECT_EQ(line.find(" \n"), std::string::npos) << line;
}

TEST(CommandLine, UsageTextBytes) {
    const std::string text = run("N", {"-h"}).out;
    EXPECT_EQ(text.size(), 130u - 2 + 1);
    EXPECT_EQ(text, "Usage: N [options]\n\nOptions:\n"
                    "  -h, --help               print this help message\n"
                    "  -V, --version            print program version\n");
    // Both descriptions start in column 28.
    EXPECT_EQ(text.find("print this") - text.find("  -h"), 27u);
    EXPECT_EQ(text.find("print program") - text.find("  -V"), 27u);
}

TEST(CommandLine, NameIsShownExactlyAsStarted) {
    const std::string dir = binary.substr(0, binary.rfind('/'));
    const std::string relative = "../" + dir.substr(dir.rfind('/') + 1) + "/./tessivane";
    for (const std::string &name : {binary, relative, std::string("odd name/tessivane")}) {
        SCOPED_TRACE(name);
        // Started from the program's own directory, through the relative path where that is the
        // name.
        const std::string path = name == relative ? relative : binary;
        EXPECT_EQ(run_built(path, {name, "operand"}, Stdout::Pipe, dir),
                  (Outcome{"", name + ": unexpected position parameter\n" + usage(name), 1}));
        EXPECT_EQ(run_built(path, {name, "--help"}, Stdout::Pipe, dir),
                  (Outcome{usage(name), "", 0}));
    }
}

TEST(CommandLine, FailedWritesAreReported) {
    const std::string n = binary;
    const struct {
        std::vector<std::string> args;
        Stdout mode;
        std::string reason;
    } cases[] = {
        {{}, Stdout::Full, full_reason()},
        {{"-h"}, Stdout::Full, full_reason()},
        {{"-V"}, Stdout::Full, full_reason()},
        {{}, Stdout::Closed, "Bad file descriptor"},
        {{"--help"}, Stdout::Closed, "Bad file descriptor"},
        {{"--version"}, Stdout::Closed, "Bad file descriptor"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) +
                     (c.mode == Stdout::Closed ? " >&-" : " to a full file"));
        EXPECT_EQ(run(n, c.args, c.mode),
                  (Outcome{"", n + ": write error: " + c.reason + "\n", 1}));
    }
}

// Standard output line-buffered or unbuffered: the write fails while the line is written, and the
// final flush has nothing left to fail on. Only the stream's error flag shows the failure.
const struct {
    const char *stdbuf_option;
    int mode;
} buffering_modes[] = {{"-oL", _IOLBF}, {"-o0", _IONBF}};
const std::vector<std::string> output_runs[] = {{}, {"-h"}, {"-V"}};

TEST(CommandLine, FailedWritesSeenOnlyInTheErrorFlag) {
    // stdbuf sets the buffering through a library that the dynamic loader preloads.
#if defined(TESSIVANE_STATIC)
    GTEST_SKIP() << "stdbuf cannot reach into a statically linked program";
#elif defined(TESSIVANE_OTHER_BUILD)
    GTEST_SKIP() << "stdbuf's library is this build's, not the other C library's";
#elif defined(TESSIVANE_SANITIZED)
    GTEST_SKIP() << "the sanitizer runtimes refuse a preloaded library";
#elif defined(TESSIVANE_EMULATOR)
    GTEST_SKIP() << "stdbuf's library is the host's, not the emulated program's";
#endif
    const std::string stdbuf = find_in_path("stdbuf");
    if (stdbuf.empty())
        GTEST_SKIP() << "stdbuf is not installed (Debian package coreutils)";
    const std::string n = binary;
    for (const auto &b : buffering_modes)
        for (const auto &args : output_runs) {
            SCOPED_TRACE("stdbuf " + std::string(b.stdbuf_option) + testing::PrintToString(args));
            std::vector<std::string> argv{"stdbuf", b.stdbuf_option, n};
            argv.insert(argv.end(), args.begin(), args.end());
            EXPECT_EQ(run_program(stdbuf, argv, Stdout::Full),
                      (Outcome{"", n + ": write error: " + full_reason() + "\n", 1}));
        }
}

TEST(CommandLine, FailedWritesSeenOnlyInTheErrorFlagInProcess) {
    // The same command line in a child of the test process, which sets the buffering itself, so
    // that every build checks it.
    for (const auto &b : buffering_modes)
        for (const auto &args : output_runs) {
            SCOPED_TRACE(std::string(b.stdbuf_option) + testing::PrintToString(args));
            const Outcome got = in_child(Stdout::Full, [&] {
                setvbuf(stdout, nullptr, b.mode, BUFSIZ);
                std::vector<char *> argv{const_cast<char *>("N")};
                for (const std::string &arg : args)
                    argv.push_back(const_cast<char *>(arg.c_str()));
                argv.push_back(nullptr);
                return tessivane_main(static_cast<int>(argv.size() - 1), argv.data());
            });
            EXPECT_EQ(got, (Outcome{"", "N: write error: " + full_reason() + "\n", 1}));
        }
}

#ifdef __GLIBC__
// A standard error whose every write changes errno, as any call into the C library may.
ssize_t write_and_change_errno(void *, const char *text, size_t size) {
    const ssize_t written = write(2, text, size);
    errno = EINTR;
    return written;
}
#endif

TEST(CommandLine, WriteErrorGivesTheReasonOfTheFailedWrite) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the stand-in standard error is made with glibc's fopencookie";
#else
    const Outcome got = in_child(Stdout::Full, [] {
        stderr = fopencookie(nullptr, "w", {nullptr, write_and_change_errno, nullptr, nullptr});
        if (stderr == nullptr)
            return 125;
        setvbuf(stderr, nullptr, _IONBF, 0);
        char *argv[] = {const_cast<char *>("N"), const_cast<char *>("-V"), nullptr};
        return tessivane_main(2, argv);
    });
    EXPECT_EQ(got, (Outcome{"", "N: write error: " + full_reason() + "\n", 1}));
#endif
}

TEST(CommandLine, ErrorsWriteNothingToStandardOutput) {
    // With nothing written there, a full standard output changes nothing.
    const std::string n = binary;
    EXPECT_EQ(run(n, {"word"}, Stdout::Full),
              (Outcome{"", n + ": unexpected position parameter\n" + usage(n), 1}));
}

TEST(CommandLine, EmptyArgumentVector) {
    // No exec gives a program argc 0 any more (Linux hands it one empty name), so this runs the
    // command line in a child of the test process.
    const Outcome got = in_child(Stdout::Pipe, [] {
        char *argv[] = {nullptr};
        const int status = tessivane_main(0, argv);
        fflush(nullptr);
        return status;
    });
    EXPECT_EQ(got,
              (Outcome{"", "tessivane: unexpected position parameter\n" + usage("tessivane"), 1}));
}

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
#ifdef TESSIVANE_SANITIZED
    GTEST_SKIP() << "sanitizer runtimes bring libraries of their own";
#endif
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
    std::ifstream in(binary, std::ios::binary);
    EXPECT_TRUE(in) << binary;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
#ifdef TESSIVANE_SANITIZED
    GTEST_SKIP() << "the sanitizers record every source file by its full name";
#endif
    const std::string bytes = program_bytes();
    EXPECT_NE(bytes.find(std::string("src/x86.cpp") + '\0'), std::string::npos);
    if (bytes.find(".gcda") != std::string::npos)
        GTEST_SKIP() << "the profiling runtime records where its data goes, in the build directory";
    for (const std::string &dir : {std::string(SOURCE_DIR), std::string(BUILD_DIR)})
        EXPECT_EQ(bytes.find(dir), std::string::npos) << dir;
}

} // namespace
