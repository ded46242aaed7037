// SPDX-License-Identifier: BSD-2-Clause

// The command line's code, linked into the test and run in a child of the test process: what no
// program started by exec shows, such as an empty argument vector, a buffering chosen from inside,
// or a standard error that changes errno. These look at this build's code, never at another
// build's program.

#include "main.h"
#include "process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(CommandLineInProcess, FailedWritesSeenOnlyInTheErrorFlag) {
    // Standard output line-buffered or unbuffered: the write fails while the line is written, and
    // the final flush has nothing left to fail on. Only the stream's error flag shows the failure.
    // The child sets the buffering itself, as stdbuf would from outside, so that every build checks
    // this, static, emulated or sanitized alike.
    const struct {
        const char *name;
        int mode;
    } buffering_modes[] = {{"line-buffered", _IOLBF}, {"unbuffered", _IONBF}};
    const std::vector<std::string> output_runs[] = {{}, {"-h"}, {"-V"}};
    for (const auto &b : buffering_modes)
        for (const auto &args : output_runs) {
            SCOPED_TRACE(std::string(b.name) + " " + testing::PrintToString(args));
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

TEST(CommandLineInProcess, WriteErrorGivesTheReasonOfTheFailedWrite) {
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

TEST(CommandLineInProcess, EmptyArgumentVector) {
    // No exec gives a program argc 0 any more (Linux hands it one empty name).
    const Outcome got = in_child(Stdout::Pipe, [] {
        char *argv[] = {nullptr};
        const int status = tessivane_main(0, argv);
        fflush(nullptr);
        return status;
    });
    EXPECT_EQ(got, (Outcome{"",
                            "tessivane: unexpected position parameter\n"
                            "Usage: tessivane [options]\n\nOptions:\n"
                            "  -h, --help               print this help message\n"
                            "  -V, --version            print program version\n",
                            1}));
}

} // namespace
