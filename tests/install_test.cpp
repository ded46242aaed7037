// SPDX-License-Identifier: BSD-2-Clause

// Installing into a staging directory: exactly the program and its manual page, and the
// installed program runs.

#include "fake_cpu.h"
#include "process.h"
#include "x86_internal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::set<std::string> *found = nullptr;

int note_file(const char *path, const struct stat *, int type, struct FTW *) {
    if (type != FTW_D && type != FTW_DP)
        found->insert(path);
    return 0;
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *) {
    return remove(path);
}

// Where a file lands under the staging directory: in the directory as configured, under the
// prefix unless it is absolute. GNUInstallDirs chooses share/man for the manual on Linux and man on
// the BSDs.
std::string staged(const std::string &destdir, const std::string &dir, const std::string &file) {
    return destdir + (dir.rfind('/', 0) == 0 ? dir : "/opt/tv/" + dir) + "/" + file;
}

TEST(Install, IntoAStagingDirectory) {
    const char *tmpdir = getenv("TMPDIR");
    std::string dir_template = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                               "/tessivane-install-XXXXXX";
    ASSERT_NE(mkdtemp(&dir_template[0]), nullptr) << dir_template << ": " << strerror(errno);
    const std::string destdir = dir_template;

    const Outcome install = run_program(
        CMAKE_COMMAND,
        {CMAKE_COMMAND, "--install", BUILD_DIR, "--config", CONFIG, "--prefix", "/opt/tv"},
        Stdout::Pipe, {"DESTDIR=" + destdir, "PATH=/usr/bin:/bin"});
    EXPECT_EQ(install.status, 0) << install.out << install.err;

    std::set<std::string> files;
    found = &files;
    nftw(destdir.c_str(), note_file, 16, FTW_PHYS);
    found = nullptr;
    const std::string installed = staged(destdir, INSTALL_BINDIR, "tessivane");
    EXPECT_EQ(files, (std::set<std::string>{installed,
                                            staged(destdir, INSTALL_MANDIR, "man1/tessivane.1")}));

    EXPECT_EQ(run_built(installed, {installed, "--version"}),
              (Outcome{"tessivane " TESSIVANE_VERSION "\n", "", 0}));
    EXPECT_EQ(run_built(installed, {"tessivane"}), (Outcome{report_line(execute_cpuid), "", 0}));

    nftw(destdir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace
