// A command that fails tells the program why on a pipe of its own, though its messages go to the
// null device. A backup copy that fails raises its true cause: the system's words and the file,
// with the code of the system's error where the run goes on from it as it goes on from 75. A
// failed sort is named before what follows from it. A run answered from its options ends with
// status 1; the screen of a run from the keyboard shows what it always showed: nothing of a
// copy's, the sort's own message.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/system_io.h"
#include "testing/call_trace.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/programs_for_any_user.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

struct FailedCommandCase {
    std::string name;
    /// The list's name, given with --list= and typed; "shelf\dir" puts it in the folder shelf.
    std::string listName;
    /// Readies the run's folder, the list in it, in a child of the test (its mounts, files beside
    /// the list); false when the system refuses.
    std::function<bool()> setUp;
    /// The program runs as the unprivileged user nobody.
    bool unprivileged;
    /// The largest file the program and its commands may write.
    std::optional<rlim_t> fileSize;
    /// Rules for the fault library, "FOLDER" standing for the run's folder.
    std::string faults;
    /// The run sorts the list before the failure.
    bool sorts;
    /// Standard error of the run answered from its options.
    std::vector<std::string> lines;
    /// Row 23 of the final screen of the run from the keyboard.
    std::string row23;
    /// What the command said on that screen: nothing for a copy, which sends its messages to
    /// the null device.
    std::string commandsWords = {};
};

void PrintTo(const FailedCommandCase& c, std::ostream* os) {
    *os << c.name;
}

/// The folder shelf, mounted read-only over itself.
bool readOnlyShelf() {
    const std::string shelf = (fs::current_path() / "shelf").string();
    return privateMounts() &&
           ::mount(shelf.c_str(), shelf.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, shelf.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

/// A file system of `pages` pages mounted on `folder` (an absolute path), holding the files the
/// folder held.
bool smallDisk(const fs::path& folder, long pages) {
    std::vector<std::pair<fs::path, std::string>> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.emplace_back(entry.path(), readFile(entry.path()));
    const std::string size = "size=" + std::to_string(pages * ::sysconf(_SC_PAGESIZE));
    if (!privateMounts() || ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
        return false;
    for (const auto& [path, bytes] : files)
        writeFile(path, bytes);
    return true;
}

/// The pages `bytes` take on a file system that keeps whole pages.
long pagesOf(long bytes) {
    const long page = ::sysconf(_SC_PAGESIZE);
    return (bytes + page - 1) / page;
}

constexpr int listRecords = 200;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
    return text;
}

/// What the two runs of a case did, as the child that ran them reports it.
struct Outcome {
    int optionsStatus = -1;
    std::string optionsError;
    std::string list;
    int keysStatus = -1;
    std::string keysError;
    std::string screen;
};

constexpr char fieldEnd = '\x1e';

class FailedCommand : public ::testing::TestWithParam<FailedCommandCase> {};

TEST_P(FailedCommand, SaysItsTrueCause) {
    const FailedCommandCase& c = GetParam();
    ScratchDirectory dir;
    // A folder the unprivileged user may run in, and root's folder in it, which they may enter
    // but not write.
    fs::permissions(dir.path(), fs::perms(0777));
    fs::create_directory("shelf");
    fs::permissions("shelf", fs::perms(0755));
    const std::vector<std::string> records = mixedCaseRecords(listRecords);
    const std::string listFile = replaced(c.listName, "\\", "/") + ".lst";

    // The unprivileged user runs copies it can reach wherever the build lies.
    std::optional<ProgramsForAnyUser> copies;
    if (c.unprivileged)
        copies.emplace();
    const std::string program = copies ? copies->program() : programPath();
    std::vector<std::string> environment =
        runEnvironment(copies ? copies->interpreter() : interpreterProgramPath());
    if (!c.faults.empty()) {
        for (std::string& entry : callFaultEnvironment(
                 dir.path() / "calls.trace", replaced(c.faults, "FOLDER", dir.path().string())))
            environment.push_back(entry);
    }
    const auto asTheUser = [&] {
        applyChildLimits({.fileSize = c.fileSize});
        if (c.unprivileged && !becomeNobody())
            ::_exit(childSetupRefused);
    };

    // In a child, so that its mounts stay there, with the list on them.
    writeFile(listFile, joined(records));
    const ChildEnd end = runInChild([&](int report) {
        if (c.setUp && !c.setUp())
            return childSetupRefused;
        Outcome outcome;
        {
            ProgramProcess run(dir.path(), environment, asTheUser,
                               {"--list=" + c.listName, "--no-listing"}, program);
            run.endInput();
            outcome.optionsStatus = run.wait();
            outcome.optionsError = run.error();
        }
        outcome.list = readFile(listFile);
        // The same again from the keyboard, from the same files.
        for (const fs::path& folder : {dir.path(), dir.path() / "shelf"}) {
            std::error_code ignored;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, ignored))
                if (entry.path() != dir.path() / listFile && entry.path().filename() != "dir")
                    fs::remove(entry.path(), ignored);
        }
        if (outcome.list != joined(records))
            writeFile(listFile, joined(records));
        {
            ProgramProcess run(dir.path(), environment, asTheUser, {}, program);
            run.type(c.listName + "\r");
            run.endInput();
            outcome.keysStatus = run.wait();
            outcome.keysError = run.error();
            outcome.screen = run.output();
        }
        const std::string fields = std::to_string(outcome.optionsStatus) + fieldEnd +
                                   outcome.optionsError + fieldEnd + outcome.list + fieldEnd +
                                   std::to_string(outcome.keysStatus) + fieldEnd +
                                   outcome.keysError + fieldEnd + outcome.screen;
        return writeAll(report, fields).ok() ? 0 : 1;
    });
    if (end.status == childSetupRefused)
        GTEST_SKIP() << "the system does not let this test set itself up (needs root)";
    ASSERT_EQ(end.status, 0);
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t next = end.report.find(fieldEnd, at);
        fields.push_back(end.report.substr(at, next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    ASSERT_EQ(fields.size(), 6u);

    EXPECT_EQ(fields[0], "1") << "answered from its options";
    EXPECT_EQ(linesOf(fields[1]), c.lines);
    EXPECT_EQ(fields[2], joined(c.sorts ? sortedRecords(records) : records));
    // From the keyboard: the specified status, the same causes (and what a run from the keyboard
    // meets after them), and the screen as ever.
    EXPECT_EQ(fields[3], "0");
    const std::vector<std::string> keysLines = linesOf(fields[4]);
    EXPECT_TRUE(std::equal(c.lines.begin(), c.lines.end(), keysLines.begin(), keysLines.end()) ||
                (keysLines.size() > c.lines.size() &&
                 std::equal(c.lines.begin(), c.lines.end(), keysLines.begin())))
        << fields[4];
    const std::vector<std::string> screen = linesOf(fields[5]);
    ASSERT_GE(screen.size(), 23u) << fields[5];
    EXPECT_EQ(screen[22], c.row23) << fields[5];
    if (!c.commandsWords.empty()) {
        EXPECT_NE(fields[5].find(c.commandsWords), std::string::npos) << fields[5];
    }
    for (const char* word : {"COPY", "copied", "parameters"})
        EXPECT_EQ(fields[5].find(word), std::string::npos) << word << " on the screen";
}

const std::string channel2Closed =
    "kelvora: error 52: Bad file name or number: channel 2 is not open";
const std::string unknownError = "     dont know the error";

/// The pages the list, its backup, sortdir and sortdir2 take: no room for sortdir3.
long pagesBeforeTheSortsOutput() {
    const long list = 96L * listRecords;
    const long exported = 106L * (listRecords + 1);
    const long filtered = 106L * listRecords;
    return 2 * pagesOf(list) + pagesOf(exported) + pagesOf(filtered);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedCommand,
    ::testing::Values(
        // The copy's every write in the folder fails, as on a failing disk.
        FailedCommandCase{
            "DeviceIoError57",
            "dir",
            {},
            false,
            {},
            "kelvora-command:write:FOLDER:*:EIO",
            false,
            {"kelvora: error 57: Device I/O error: dir-lst.old: Input/output error",
             channel2Closed + " (follows error 57)", channel2Closed + " (follows error 57)"},
            unknownError},
        FailedCommandCase{
            "ReadOnlyFolder70",
            "shelf\\dir",
            readOnlyShelf,
            false,
            {},
            "",
            false,
            {"kelvora: error 70: Permission denied: shelf\\dir-lst.old: Read-only file system",
             channel2Closed + " (follows error 70)", channel2Closed + " (follows error 70)"},
            unknownError},
        // The list may be read but not copied beside itself (the run's folder is open to all).
        FailedCommandCase{
            "UnwritableFolderAsNobody75",
            "shelf\\dir",
            {},
            true,
            {},
            "",
            false,
            {"kelvora: error 75: Path/File access error: shelf\\dir-lst.old: Permission denied",
             channel2Closed + " (follows error 75)", channel2Closed + " (follows error 75)"},
            unknownError},
        // Room for the list, not for its copy.
        FailedCommandCase{
            "FullDisk61",
            "shelf\\dir",
            [] { return smallDisk(fs::current_path() / "shelf", pagesOf(96L * listRecords) + 1); },
            false,
            {},
            "",
            false,
            {"kelvora: error 61: Disk full: shelf\\dir-lst.old: No space left on device",
             channel2Closed + " (follows error 61)", channel2Closed + " (follows error 61)"},
            unknownError},
        // Blanks separate the copy's names: the backup command holds four.
        FailedCommandCase{
            "BlankInTheName75",
            "my list",
            {},
            false,
            {},
            "",
            false,
            {"kelvora: error 75: Path/File access error: my list-lst.old: Too many "
             "parameters: blanks separate names, so \"my list.lst my "
             "list-lst.old\" is 4 names where COPY takes 2",
             channel2Closed + " (follows error 75)", channel2Closed + " (follows error 75)"},
            unknownError},
        // The old listing is larger than any file may grow: the listing's copy fails, after the
        // list is sorted.
        FailedCommandCase{
            "ListingCopyBeyondTheFileSizeLimit61",
            "dir",
            [] {
                writeFile("dir", std::string(128 * 1024, 'x'));
                return true;
            },
            false,
            64 * 1024,
            "",
            true,
            {"kelvora: error 61: Disk full: dir.old: File too large",
             channel2Closed + " (follows error 61)", channel2Closed + " (follows error 61)"},
            unknownError},
        // The run's folder has room for everything up to the sort's output: the sort fails, and
        // the reorder finds nothing to read.
        FailedCommandCase{
            "SortOutputOnAFullDisk",
            "dir",
            [] {
                const fs::path folder = fs::current_path();
                return smallDisk(folder, pagesBeforeTheSortsOutput()) &&
                       ::chdir(folder.c_str()) == 0;
            },
            false,
            {},
            "",
            false,
            {"kelvora: the sort failed: sortdir3: No space left on device",
             "kelvora: error 62: Input past end of file: sortdir3: the file has no more lines "
             "(follows the failed sort)"},
            "              * * * ERROR  - File not found - check file name",
            "SORT: write error: No space left on device"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
