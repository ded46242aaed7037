// SPDX-License-Identifier: BSD-2-Clause

// Start-up benchmark: starts tessivane and each baseline many times, in alternating rounds, and
// prints the median wall time per start as Markdown tables, one for each build. Not a test:
// nothing here passes or fails on a time.
//
// usage: startup_bench [-r ROUNDS] [-n STARTS_PER_ROUND] BUILD TESSIVANE NOOP CPUID_LINE...
//
// Each build is named and given as its tessivane and its two baselines; lscpu and grep, as
// installed, are timed once and shown in every table.
//
// Every program is started once first: a tessivane that does not run cleanly then ends the
// benchmark with status 1, a message naming it and its build and how it ended, and no table; any
// other program is left out, with such a message. Once the timing has begun, a start that fails
// ends it with status 3, such a message, and no table: figures from the good starts alone would
// mislead. Status 2 is for wrong usage.

#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Candidate {
    std::string build; // empty for the installed tools
    std::string label;
    std::vector<std::string> argv; // argv[0] is the path executed
    std::vector<double> micros;
};

int devnull = -1;

// One start: the wall time from spawn to exit in microseconds, or, where the program could not be
// started or did not exit with status 0, how it ended.
struct Start {
    double micros;
    std::string failure;
};

Start start_once(const Candidate &c) {
    std::vector<char *> argv;
    for (const std::string &a : c.argv)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    char *envp[] = {nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid;
    int status = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    if (spawned == 0)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, std::string("could not be started: ") + strerror(spawned)};
    if (WIFSIGNALED(status))
        return {-1, "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                        strsignal(WTERMSIG(status)) + ")"};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, "exited with status " + std::to_string(WEXITSTATUS(status))};
    return {(t1.tv_sec - t0.tv_sec) * 1e6 + (t1.tv_nsec - t0.tv_nsec) / 1e3, ""};
}

// The program, and its build where it has one, as messages name it.
std::string named(const Candidate &c) {
    return c.label + (c.build.empty() ? "" : " of " + c.build) + " (" + c.argv[0] + ")";
}

std::string find_in_path(const std::string &name) {
    const char *path = getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0, end; start <= dirs.size(); start = end + 1) {
        end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string machine() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model = "unknown processor";
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    utsname u{};
    uname(&u);
    return model + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores, " + u.sysname +
           " " + u.release;
}

void usage(const char *name) {
    fprintf(stderr,
            "usage: %s [-r ROUNDS] [-n STARTS_PER_ROUND] BUILD TESSIVANE NOOP CPUID_LINE...\n",
            name);
}

} // namespace

int main(int argc, char *argv[]) {
    int rounds = 40, per_round = 50;
    for (int opt; (opt = getopt(argc, argv, "r:n:")) != -1;) {
        if (opt == 'r')
            rounds = atoi(optarg);
        else if (opt == 'n')
            per_round = atoi(optarg);
        else
            return usage(argv[0]), 2;
    }
    const int given = argc - optind;
    if (given == 0 || given % 4 != 0 || rounds < 1 || per_round < 1)
        return usage(argv[0]), 2;
    devnull = open("/dev/null", O_WRONLY);

    std::vector<Candidate> candidates;
    std::vector<std::string> builds;
    for (int i = optind; i < argc; i += 4) {
        builds.push_back(argv[i]);
        candidates.push_back({argv[i], "tessivane", {argv[i + 1]}, {}});
        candidates.push_back({argv[i], "(a) a program that does nothing", {argv[i + 2]}, {}});
        candidates.push_back(
            {argv[i], "(b) the same CPUID queries and one stdio line", {argv[i + 3]}, {}});
    }
    const std::string lscpu = find_in_path("lscpu");
    if (!lscpu.empty())
        candidates.push_back({"", "`lscpu`", {lscpu}, {}});
    const std::string grep = find_in_path("grep");
    if (!grep.empty() && access("/proc/cpuinfo", R_OK) == 0)
        candidates.push_back(
            {"", "`grep -m1 flags /proc/cpuinfo`", {grep, "-m1", "flags", "/proc/cpuinfo"}, {}});

    for (auto it = candidates.begin(); it != candidates.end();) {
        const Start first = start_once(*it);
        if (first.failure.empty()) {
            ++it;
        } else if (it->label == "tessivane") {
            fprintf(stderr, "%s: %s %s on its first start; the benchmark stops, with no figures\n",
                    argv[0], named(*it).c_str(), first.failure.c_str());
            return 1;
        } else {
            fprintf(stderr, "%s: %s %s on its first start; it is left out\n", argv[0],
                    named(*it).c_str(), first.failure.c_str());
            it = candidates.erase(it);
        }
    }

    // Rounds alternate between the programs, each round starting with the next one, so that a
    // change in the machine's state over time spreads over all of them.
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < candidates.size(); ++k) {
            Candidate &c = candidates[(r + k) % candidates.size()];
            for (int i = 0; i < per_round; ++i) {
                const Start start = start_once(c);
                if (!start.failure.empty()) {
                    fprintf(stderr, "%s: %s %s; no figures are printed\n", argv[0],
                            named(c).c_str(), start.failure.c_str());
                    return 3;
                }
                c.micros.push_back(start.micros);
            }
        }

    printf("Machine: %s\n", machine().c_str());
    printf("%d rounds of %d starts each (%d starts of every program)\n", rounds, per_round,
           rounds * per_round);
    for (const std::string &build : builds) {
        double ours = 0;
        for (const Candidate &c : candidates)
            if (c.build == build && c.label == "tessivane")
                ours = median(c.micros);
        printf("\n%s:\n\n", build.c_str());
        printf("| program | median per start | tessivane / program |\n");
        printf("| --- | ---: | ---: |\n");
        for (const Candidate &c : candidates) {
            if (c.build != build && !c.build.empty())
                continue;
            const double m = median(c.micros);
            printf("| %s | %.0f µs | %.3f |\n", c.label.c_str(), m, ours / m);
        }
    }
    return 0;
}
