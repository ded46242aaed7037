// SPDX-License-Identifier: BSD-2-Clause

// The command line, on the built program run as a separate process: standard output, standard
// error and exit status compared exactly.

#include "fake_cpu.h"
#include "process.h"
#include "x86_internal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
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
        {{"-V", "word"}, {"tessivane 16\n", "", 0}},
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

TEST(CommandLine, VersionIsTheProjects) {
    EXPECT_EQ(run(binary, {"--version"}), (Outcome{"tessivane " TESSIVANE_VERSION "\n", "", 0}));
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

// The runs that write to standard output: the report, the usage text and the version line.
const std::vector<std::string> output_runs[] = {{}, {"-h"}, {"-V"}};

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

TEST(CommandLine, ReaderGoneEndsTheProgramBySigpipe) {
    // As for other Unix tools: in a pipeline whose reader has gone, SIGPIPE ends the program
    // without a message; where SIGPIPE is ignored, the failed write is reported.
    const std::string n = binary;
    for (const auto &args : output_runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(run(n, args, Stdout::ReaderGone), (Outcome{"", "", 128 + SIGPIPE}));
        EXPECT_EQ(run(n, args, Stdout::ReaderGoneSigpipeIgnored),
                  (Outcome{"", n + ": write error: " + strerror(EPIPE) + "\n", 1}));
    }
}

TEST(CommandLine, OperandErrorOnAFullStandardOutputIsNoWriteError) {
    // An error writes only to standard error, so a full standard output changes nothing: no write
    // error on top of it, and the same status. (What it writes where is the behaviour table's.)
    const std::string n = binary;
    EXPECT_EQ(run(n, {"word"}, Stdout::Full),
              (Outcome{"", n + ": unexpected position parameter\n" + usage(n), 1}));
}

} // namespace
