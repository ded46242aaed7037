// SPDX-License-Identifier: BSD-2-Clause

#include "process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Outcomes are equal only when standard output, standard error and status all are, so one expected
// Outcome pins all three at once.
bool operator==(const Outcome &a, const Outcome &b) {
    return a.out == b.out && a.err == b.err && a.status == b.status;
}

void PrintTo(const Outcome &o, std::ostream *os) {
    *os << "{status " << o.status << ", stdout " << testing::PrintToString(o.out) << ", stderr "
        << testing::PrintToString(o.err) << "}";
}

namespace {

bool have_dev_full() {
    struct stat st;
    return stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

// In the child: a standard output that is a pipe with no reader, and SIGPIPE set as given; both
// are kept across exec. Where the pipe cannot be had, the child says why and ends with a status
// that no test expects.
void make_stdout_reader_gone(void (*sigpipe)(int)) {
    // The reading end is closed at once, so any write to the other end finds no reader: SIGPIPE at
    // its default action ends the writer, and ignored it makes the write fail with EPIPE.
    int gone[2];
    if (pipe(gone) != 0) {
        dprintf(2, "pipe: %s\n", strerror(errno));
        _exit(125);
    }
    close(gone[0]);
    signal(SIGPIPE, sigpipe);
    dup2(gone[1], 1);
    close(gone[1]);
}

// In the child: a standard output on which every write fails.
void make_stdout_full() {
    // Without /dev/full the writes fail with EPIPE instead of ENOSPC; full_reason asks
    // have_dev_full too, so the expected reason follows the device the child really got.
    if (!have_dev_full()) {
        make_stdout_reader_gone(SIG_IGN);
        return;
    }
    const int fd = open("/dev/full", O_WRONLY);
    if (fd < 0) {
        dprintf(2, "open /dev/full: %s\n", strerror(errno));
        _exit(125);
    }
    dup2(fd, 1);
    close(fd);
}

// Reads until end of file or an error other than EINTR, which is retried, and closes fd in every
// case.
std::string drain(int fd) {
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

} // namespace

std::string full_reason() {
    return strerror(have_dev_full() ? ENOSPC : EPIPE);
}

Outcome in_child(Stdout mode, const std::function<int()> &child) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return {"", "", -1};
    }
    // Flushing before fork keeps text buffered by the test process from being copied into the
    // child and written a second time by a flush there.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << strerror(errno);
        return {"", "", -1};
    }
    // Standard error goes to its pipe first, so the messages that setting up standard output may
    // print before _exit(125) are captured.
    if (pid == 0) {
        dup2(err[1], 2);
        switch (mode) {
        case Stdout::Pipe: dup2(out[1], 1); break;
        case Stdout::Full: make_stdout_full(); break;
        case Stdout::Closed: close(1); break;
        // Set either way: the test process may have been started with SIGPIPE ignored.
        case Stdout::ReaderGone: make_stdout_reader_gone(SIG_DFL); break;
        case Stdout::ReaderGoneSigpipeIgnored: make_stdout_reader_gone(SIG_IGN); break;
        }
        // Closing every pipe end here leaves only descriptors 1 and 2 on the pipes, so the
        // parent's reads end once the child exits.
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        // _exit skips the atexit handlers and stdio flushing copied from the test process; only
        // the low eight bits of the result reach the parent, so 256 would read as 0.
        _exit(child());
    }
    // The parent drops its write ends too; while it held one, drain would never see end of file.
    close(out[1]);
    close(err[1]);
    // The programs tested write far less than a pipe holds, so one pipe can be read to its end
    // before the other.
    Outcome o{drain(out[0]), drain(err[0]), -1};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A signal gives 128 plus its number, so a child ended by SIGPIPE, signal 13, reads as 141.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return o;
}

// The strings stay valid in the forked child until execve; an empty env runs the program with no
// variables at all, and 126 and 127 mark a failed chdir and a failed execve, since execve returns
// only on failure.
Outcome run_program(const std::string &path, const std::vector<std::string> &args, Stdout mode,
                    const std::vector<std::string> &env, const std::string &cwd) {
    return in_child(mode, [&] {
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
            perror(("chdir " + cwd).c_str());
            return 126;
        }
        std::vector<char *> argv, envp;
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        for (const std::string &var : env)
            envp.push_back(const_cast<char *>(var.c_str()));
        envp.push_back(nullptr);
        execve(path.c_str(), argv.data(), envp.data());
        perror(("execve " + path).c_str());
        return 127;
    });
}

// Under an emulator, argv {"tessivane", "-V"} for path P becomes {emulator, "-0", "tessivane", P,
// "-V"}; argv.at(0) throws on an empty vector, and the environment is empty either way.
Outcome run_built(const std::string &path, const std::vector<std::string> &argv, Stdout mode,
                  const std::string &cwd) {
#ifdef TESSIVANE_EMULATOR
    // qemu's -0 sets the argv[0] that the emulated program sees.
    std::vector<std::string> emulated{TESSIVANE_EMULATOR, "-0", argv.at(0), path};
    emulated.insert(emulated.end(), argv.begin() + 1, argv.end());
    return run_program(TESSIVANE_EMULATOR, emulated, mode, {}, cwd);
#else
    return run_program(path, argv, mode, {}, cwd);
#endif
}

std::string file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool is_sanitized(const std::string &path) {
    const std::string bytes = file_bytes(path);
    for (const char *runtime :
         {"__asan_", "__ubsan_", "__tsan_", "__msan_", "__hwasan_", "__lsan_"})
        if (bytes.find(runtime) != std::string::npos)
            return true;
    return false;
}

// An unset PATH falls back to /usr/bin:/bin; an empty entry stands for the current directory, and
// start <= size lets a trailing colon make one, so "/a::/b:" tries /a, ., /b and . in turn.
std::string find_in_path(const std::string &name) {
    const char *path = getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}
