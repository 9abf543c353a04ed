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
    /// Every line on standard error: the trap may show further messages on its way to the end,
    /// each marked as following the one that sent the run there.
    std::vector<std::string> lines;
    /// The interpreter the run is given; the build's own when empty.
    std::string comspec = {};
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

    const std::vector<std::string> environment =
        runEnvironment(c.comspec.empty() ? interpreterProgramPath() : c.comspec);
    ProgramProcess run = c.unprivileged ? programAs(nobody, dir.path(), environment, c.setUp)
                                        : ProgramProcess(dir.path(), environment);
    run.type(c.keys);
    run.endInput();
    const int status = run.wait();
    if (status == childSetupRefused)
        GTEST_SKIP() << run.error();
    EXPECT_EQ(status, 0);
    const std::vector<std::string> lines = linesOf(run.error());
    EXPECT_EQ(lines, c.lines);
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

const std::string channel2Closed =
    "kelvora: error 52: Bad file name or number: channel 2 is not open";

INSTANTIATE_TEST_SUITE_P(
    Codes, Diagnostics,
    ::testing::Values(
        // The input runs out at the name prompt, and again at the title screen after it: the
        // second is a failure of its own.
        DiagnosticCase{"InputPastEnd62",
                       false,
                       "",
                       {},
                       false,
                       {"kelvora: error 62: Input past end of file: the keyboard input has ended",
                        "kelvora: error 62: Input past end of file: the keyboard input has ended"}},
        DiagnosticCase{"ExtensionTyped64",
                       true,
                       "dir.lst\rn\r",
                       {},
                       false,
                       {"kelvora: error 64: Bad file name: dir.lst.lst: has a second dot "
                        "(\"dir.lst.lst\")"}},
        DiagnosticCase{
            "MissingFolder76",
            false,
            "nodir\\list\r",
            {},
            false,
            {"kelvora: error 76: Path not found: nodir\\list.lst: No such file or directory"}},
        // A new list cannot be made on a read-only medium: then the listing writer finds
        // nothing open, only because of it.
        DiagnosticCase{
            "ReadOnlyMediumAsNobody70",
            false,
            "shelf\\dir\r",
            readOnlyShelf,
            true,
            {"kelvora: error 70: Permission denied: shelf\\dir.lst: Read-only file system",
             channel2Closed + " (follows error 70)", channel2Closed + " (follows error 70)"}},
        DiagnosticCase{
            "UnwritableFolderAsNobody75",
            false,
            "shelf\\dir\r",
            {},
            true,
            {"kelvora: error 75: Path/File access error: shelf\\dir.lst: Permission denied",
             channel2Closed + " (follows error 75)", channel2Closed + " (follows error 75)"}},
        DiagnosticCase{
            "MissingInterpreter5",
            true,
            "\r",
            {},
            false,
            {"kelvora: error 5: Illegal function call: /no/such/interpreter: No such "
             "file or directory",
             channel2Closed + " (follows error 5)", channel2Closed + " (follows error 5)"},
            "/no/such/interpreter"},
        DiagnosticCase{
            "NameTooLongForTheCommand5",
            true,
            std::string(51, 'a') + "\r",
            {},
            false,
            {"kelvora: error 5: Illegal function call: the command line is 126 "
             "characters long, more than 124",
             channel2Closed + " (follows error 5)", channel2Closed + " (follows error 5)"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
