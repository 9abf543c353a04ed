// The built program with standard error not a terminal: each message of the error trap is also
// written there as a line a script can read, and the exit status stays 0.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_as_user.h"
#include "testing/program_process.h"
#include "testing/run_support.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

struct DiagnosticCase {
    std::string name;
    bool withList;
    std::string keys;
    /// Sets the child up (its mounts) as root; false when the system refuses.
    std::function<bool()> setUp;
    /// The program runs as the unprivileged user.
    bool unprivileged;
    /// The first line on standard error.
    std::string firstLine;
    /// How many lines there are: the trap may show further messages on its way to the end.
    std::size_t lines;
};

void PrintTo(const DiagnosticCase& c, std::ostream* os) {
    *os << c.name;
}

/// The folder "shelf", mounted read-only over itself.
bool readOnlyShelf() {
    const std::string folder = (std::filesystem::current_path() / "shelf").string();
    const char* path = folder.c_str();
    // The absolute path reaches the new mount.
    return privateMounts() && ::mount(path, path, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

class Diagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(Diagnostics, EachTrapMessageIsALineOnStandardError) {
    const DiagnosticCase& c = GetParam();
    ScratchDirectory dir;
    // A folder the unprivileged user may run in, and root's folder in it, which they may enter
    // but not write.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));
    std::filesystem::create_directory("shelf");
    std::filesystem::permissions("shelf", std::filesystem::perms(0755));
    const std::vector<std::string> records = mixedCaseRecords(20);
    if (c.withList)
        writeFile("dir.lst", joined(records));

    ProgramProcess run = c.unprivileged ? programAs(nobody, dir.path(), runEnvironment(), c.setUp)
                                        : ProgramProcess(dir.path(), runEnvironment());
    run.type(c.keys);
    run.endInput();
    const int status = run.wait();
    if (status == childSetupRefused)
        GTEST_SKIP() << run.error();
    EXPECT_EQ(status, 0);
    const std::vector<std::string> lines = linesOf(run.error());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.firstLine);
    EXPECT_EQ(lines.size(), c.lines) << run.error();
    // "kelvora: error CODE: NAME" and at least a file or a reason after it.
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("kelvora: error ")) << line;
        EXPECT_GE(std::count(line.begin(), line.end(), ':'), 3) << line;
    }
    EXPECT_EQ(run.error().back(), '\n');
    if (c.withList) {
        EXPECT_EQ(readFile("dir.lst"), joined(records));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Diagnostics,
    ::testing::Values(
        // The input runs out at the name prompt, and again at the title screen after it.
        DiagnosticCase{"InputPastEnd62",
                       false,
                       "",
                       {},
                       false,
                       "kelvora: error 62: Input past end of file: the keyboard input has ended",
                       2},
        DiagnosticCase{"ExtensionTyped64",
                       true,
                       "dir.lst\rn\r",
                       {},
                       false,
                       "kelvora: error 64: Bad file name: dir.lst.lst: is not a valid file name",
                       1},
        DiagnosticCase{
            "MissingFolder76",
            false,
            "nodir\\list\r",
            {},
            false,
            "kelvora: error 76: Path not found: nodir\\list.lst: No such file or directory",
            1},
        // A new list cannot be made on a read-only medium: then the listing writer finds
        // nothing open.
        DiagnosticCase{
            "ReadOnlyMediumAsNobody70", false, "shelf\\dir\r", readOnlyShelf, true,
            "kelvora: error 70: Permission denied: shelf\\dir.lst: Read-only file system", 3},
        DiagnosticCase{
            "UnwritableFolderAsNobody75",
            false,
            "shelf\\dir\r",
            {},
            true,
            "kelvora: error 75: Path/File access error: shelf\\dir.lst: Permission denied",
            3}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
