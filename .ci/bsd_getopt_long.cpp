// SPDX-License-Identifier: BSD-2-Clause

// The option parser's diagnostics as the BSD C libraries write them, for testing on Linux what
// the tests expect of a program on another C library. Linked into the program with
// -Wl,--wrap=getopt_long, it runs glibc's parser with its own diagnostics switched off and writes
// one line in their place, as the BSD libraries' getopt_long does through warnx: prefixed with the
// program's short name (argv[0] after its last slash), not with the name as started.

#include <getopt.h>
#include <stdio.h>
#include <string.h>

// The linker's names for the parser and its wrapper are C names.
extern "C" {
int __real_getopt_long(int argc, char *const argv[], const char *optstring,
                       const struct option *longopts, int *longindex);
int __wrap_getopt_long(int argc, char *const argv[], const char *optstring,
                       const struct option *longopts, int *longindex);
}

static const char *short_name(int argc, char *const argv[]) {
    if (argc < 1 || argv[0] == nullptr)
        return "";
    const char *slash = strrchr(argv[0], '/');
    return slash != nullptr ? slash + 1 : argv[0];
}

// The long option whose value is c, for an option that was given an argument it does not take.
static const char *long_name(const struct option *longopts, int c) {
    for (; longopts != nullptr && longopts->name != nullptr; ++longopts)
        if (longopts->flag == nullptr && longopts->val == c)
            return longopts->name;
    return "?";
}

int __wrap_getopt_long(int argc, char *const argv[], const char *optstring,
                       const struct option *longopts, int *longindex) {
    const int report = opterr;
    opterr = 0;
    const int c = __real_getopt_long(argc, argv, optstring, longopts, longindex);
    opterr = report;
    if (c != '?' || !report)
        return c;

    // glibc leaves in optopt 0 for an unknown long option, the option's value for a long option
    // given an argument it does not take, and the character for an unknown short option.
    const char *name = short_name(argc, argv);
    if (optopt == 0) {
        const char *given = argv[optind - 1] + 2;
        const char *equals = strchr(given, '=');
        const int length =
            equals != nullptr ? static_cast<int>(equals - given) : static_cast<int>(strlen(given));
        fprintf(stderr, "%s: unknown option -- %.*s\n", name, length, given);
    } else if (strchr(optstring, optopt) != nullptr) {
        fprintf(stderr, "%s: option doesn't take an argument -- %s\n", name,
                long_name(longopts, optopt));
    } else {
        fprintf(stderr, "%s: unknown option -- %c\n", name, optopt);
    }
    return c;
}
