// Every file a run puts in place of another (the sorted list, the backup) is written as a new
// file in the destination's folder, nameless where the file system allows it, written to the disk,
// put in place whole and the folder written to the disk after it; a failure at any step before
// the last leaves the destination as it was and no new file behind, and one of the folder's sync
// is reported. A signal that ends the run removes a new file that has a name. A list rewritten in
// place is rewritten only once its backup is on the disk. The calls are seen through the
// preloaded tracer, both where nameless files work and where they are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "testing/call_trace.h"
#include "testing/file_bytes.h"
#include "testing/folder_lock_probe.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/test_process.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// Where the run's new files come from: nameless files, or named ones because the file system
/// refuses nameless files.
enum class NewFiles { Nameless, Named };

const char* nameOf(NewFiles files) {
    return files == NewFiles::Nameless ? "Nameless" : "Named";
}
void PrintTo(NewFiles files, std::ostream* out) {
    *out << nameOf(files);
}

std::string refusal(NewFiles files) {
    return files == NewFiles::Named ? "*:tmpfile:*:*:EOPNOTSUPP" : "";
}

std::string joinedRules(const std::string& first, const std::string& second) {
    return first.empty() || second.empty() ? first + second : first + ";" + second;
}

/// A whole headless run in the current folder that sorts the list and declines the listing,
/// with the calls traced to `trace` and `faults` applied.
HeadlessRun tracedRun(const fs::path& trace, const std::string& faults) {
    std::vector<std::string> environment = runEnvironment();
    for (const std::string& entry : callFaultEnvironment(trace, faults))
        environment.push_back(entry);
    return runHeadless(fs::current_path(), "\rn\r", environment);
}

/// The names in the current folder that a replacement could have left.
std::vector<std::string> leftovers() {
    std::vector<std::string> found;
    for (const std::string& name : filesIn("."))
        if (name.starts_with("."))
            found.push_back(name);
    return found;
}

/// Checks, in `calls`, that the last file put at `destination` was made in its folder
/// (nameless when `files` says so), synced before it was put there, and that the folder was
/// synced after it.
void expectPlacedSafely(const std::vector<TracedCall>& calls, const fs::path& destination,
                        NewFiles files) {
    SCOPED_TRACE(destination.string());
    const std::string folder = destination.parent_path().string();
    std::size_t placed = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if ((calls[i].call == "rename" || calls[i].call == "link") &&
            calls[i].second == destination.string() && calls[i].succeeded())
            placed = i;
    ASSERT_LT(placed, calls.size()) << "nothing was put in place";
    const TracedCall& place = calls[placed];

    std::size_t made = placed;
    for (std::size_t i = 0; i < placed; ++i)
        if ((calls[i].call == "tmpfile" || calls[i].call == "create") && calls[i].succeeded() &&
            calls[i].pid == place.pid && calls[i].inode == place.inode)
            made = i;
    ASSERT_LT(made, placed) << "the file put in place was not made by the same program";
    if (files == NewFiles::Nameless) {
        EXPECT_EQ(calls[made].call, "tmpfile");
        EXPECT_EQ(calls[made].path, folder);
    } else {
        EXPECT_EQ(calls[made].call, "create");
        EXPECT_EQ(fs::path(calls[made].path).parent_path().string(), folder);
        EXPECT_TRUE(fs::path(calls[made].path).filename().string().starts_with("."))
            << calls[made].path;
    }

    bool fileSynced = false;
    for (std::size_t i = made + 1; i < placed; ++i)
        fileSynced = fileSynced ||
                     (calls[i].call == "fsync" && calls[i].succeeded() && calls[i].kind == 'f' &&
                      calls[i].pid == place.pid && calls[i].inode == place.inode);
    EXPECT_TRUE(fileSynced) << "the new file was not written to the disk before it was put there";

    bool folderSynced = false;
    for (std::size_t i = placed + 1; i < calls.size(); ++i)
        folderSynced = folderSynced ||
                       (calls[i].call == "fsync" && calls[i].succeeded() && calls[i].kind == 'd' &&
                        calls[i].pid == place.pid && calls[i].path == folder);
    EXPECT_TRUE(folderSynced) << "the folder was not written to the disk after the new name";
}

class Replacement : public ::testing::TestWithParam<NewFiles> {};

// The first run makes the backup where none was, the second replaces it; both replace the list.
TEST_P(Replacement, NewFilesAreSyncedPutInPlaceWholeAndTheirFolderSynced) {
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    const std::vector<std::string> records = mixedCaseRecords(300);
    writeFile("dir.lst", joined(records));
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path trace = folder / ("trace" + std::to_string(run));
        ASSERT_EQ(tracedRun(trace, refusal(GetParam())).status, 0);
        const std::vector<TracedCall> calls = tracedCalls(trace);
        fs::remove(trace);
        expectPlacedSafely(calls, folder / "dir-lst.old", GetParam());
        expectPlacedSafely(calls, folder / "dir.lst", GetParam());
        EXPECT_TRUE(readFile("dir.lst") == joined(sortedRecords(records))) << "not sorted";
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Both, Replacement, ::testing::Values(NewFiles::Nameless, NewFiles::Named),
                         [](const auto& info) { return std::string(nameOf(info.param)); });

/// A list and an older backup of other records, written in the current folder; what a failed
/// or killed replacement must leave of them.
struct ListWithStaleBackup {
    ListWithStaleBackup() {
        writeFile("dir.lst", original);
        writeFile("dir-lst.old", staleBackup);
    }
    /// The list as it was, the backup made from it or still the stale one, and no new file.
    void expectLeft(bool backupMade) const {
        EXPECT_TRUE(readFile("dir.lst") == original) << "the list changed";
        EXPECT_TRUE(readFile("dir-lst.old") == (backupMade ? original : staleBackup))
            << (backupMade ? "no backup" : "the backup changed");
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }

    const std::string original = joined(mixedCaseRecords(300));
    const std::string staleBackup = joined(mixedCaseRecords(7));
};

/// A step of a replacement made to fail, and what the run then leaves.
struct FailedStep {
    const char* name;
    /// Rules with FOLDER standing for the run's folder.
    std::string faults;
    /// The backup afterwards: the list's bytes, or the stale backup still.
    bool backupMade;
    friend void PrintTo(const FailedStep& step, std::ostream* out) { *out << step.name; }
};

class FailedReplacement : public ::testing::TestWithParam<std::tuple<FailedStep, NewFiles>> {};

TEST_P(FailedReplacement, LeavesTheDestinationAsItWasAndNoNewFile) {
    const auto& [step, files] = GetParam();
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    const ListWithStaleBackup list;
    std::string faults = step.faults;
    for (std::size_t at; (at = faults.find("FOLDER")) != std::string::npos;)
        faults.replace(at, 6, folder.string());
    const fs::path trace = folder / "trace";

    EXPECT_EQ(tracedRun(trace, joinedRules(refusal(files), faults)).status, 0);

    bool hit = false;
    for (const TracedCall& call : tracedCalls(trace))
        hit = hit || call.result == "EIO";
    EXPECT_TRUE(hit) << "the fault was never met";
    list.expectLeft(step.backupMade);
}

const FailedStep failedSteps[] = {
    {"ListNotSynced", "kelvora:fsync:FOLDER/:*:EIO", true},
    {"ListNotRenamed", "kelvora:rename:FOLDER/dir.lst:*:EIO", true},
    {"BackupNotSynced", "kelvora-command:fsync:FOLDER/:*:EIO", false},
    {"BackupNotPlaced",
     "kelvora-command:rename:FOLDER/dir-lst.old:*:EIO;kelvora-command:link:FOLDER/"
     "dir-lst.old:*:EIO",
     false},
};

INSTANTIATE_TEST_SUITE_P(Steps, FailedReplacement,
                         ::testing::Combine(::testing::ValuesIn(failedSteps),
                                            ::testing::Values(NewFiles::Nameless, NewFiles::Named)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    nameOf(std::get<1>(info.param));
                         });

// After the new file takes the destination's place its folder is forced to the disk, so that the
// new name survives a crash. Where that fails the run says so (57), though the list is sorted
// already; a folder that cannot be synced at all (EINVAL) has nothing to force, and is no
// failure. On the in-place road the backup's folder is forced before a byte of the list moves,
// and a failure there leaves the list as it was.
struct FolderSync {
    const char* name;
    /// The list has a second name, and is rewritten in place.
    bool secondName;
    const char* error;
    /// The run's line on standard error; empty for none.
    std::string reported;
    bool sorted;
    friend void PrintTo(const FolderSync& c, std::ostream* out) { *out << c.name; }
};

class FolderNotSynced : public ::testing::TestWithParam<FolderSync> {};

TEST_P(FolderNotSynced, IsReportedUnlessItCannotBeSyncedAtAll) {
    const FolderSync& c = GetParam();
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    const std::vector<std::string> records = mixedCaseRecords(300);
    writeFile("dir.lst", joined(records));
    if (c.secondName)
        fs::create_hard_link("dir.lst", "same.lst");
    const fs::path trace = folder / "trace";

    const HeadlessRun run = tracedRun(trace, "kelvora:fsync:" + folder.string() + "$:*:" + c.error);

    bool met = false;
    for (const TracedCall& call : tracedCalls(trace))
        met =
            met || (call.call == "fsync" && call.path == folder.string() && call.result == c.error);
    fs::remove(trace);
    EXPECT_TRUE(met) << "the folder was never synced";
    EXPECT_EQ(run.status, 0);
    if (c.reported.empty()) {
        EXPECT_EQ(run.error, "");
    } else {
        EXPECT_TRUE(run.error.starts_with(c.reported + "\n")) << run.error;
    }
    EXPECT_TRUE(readFile("dir.lst") ==
                (c.sorted ? joined(sortedRecords(records)) : joined(records)))
        << (c.sorted ? "not sorted" : "the list changed");
    EXPECT_TRUE(readFile("dir-lst.old") == joined(records)) << "the backup does not hold the list";
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FolderNotSynced,
    ::testing::Values(
        FolderSync{"RenamedEIO", false, "EIO",
                   "kelvora: error 57: Device I/O error: dir.lst: Input/output error", true},
        FolderSync{"RenamedEINVAL", false, "EINVAL", "", true},
        FolderSync{"InPlaceEIO", true, "EIO",
                   "kelvora: error 57: Device I/O error: dir-lst.old: Input/output error", false},
        FolderSync{"InPlaceEINVAL", true, "EINVAL", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The copy's new file is in place when its folder fails to sync; the copy says it failed all the
// same, and counts nothing copied.
TEST(CopyFolderNotSynced, IsAFailureUnlessItCannotBeSyncedAtAll) {
    for (const std::string error : {"EIO", "EINVAL"}) {
        SCOPED_TRACE(error);
        ScratchDirectory dir;
        const std::string folder = fs::canonical(dir.path()).string();
        writeFile("a", "alpha\n");
        const ProcessResult result = runInterpreter(dir.path(), "copy a b", "/dev/null", [&] {
            useCallFaults("/dev/null", "kelvora-command:fsync:" + folder + "$:*:" + error);
        });
        EXPECT_EQ(result.status, error == "EIO" ? 1 : 0);
        EXPECT_EQ(result.output,
                  error == "EIO" ? "COPY: cannot replace b: Input/output error\n0 file(s) copied\n"
                                 : "1 file(s) copied\n");
        EXPECT_EQ(readFile("b"), "alpha\n");
    }
}

// Killed at the last step before its new file takes the destination's place, a replacement
// leaves the destination as it was and, with nameless files, nothing else.
TEST(KilledReplacement, JustBeforeThePlacingLeavesTheOldFileAndNothingElse) {
    const struct {
        const char* name;
        const char* program;
        /// The run's exit status: the program's own death, or 0 when only the interpreter died.
        int status;
        bool backupMade;
    } cases[] = {
        {"list", "kelvora", 128 + SIGKILL, true},
        {"backup", "kelvora-command", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory dir;
        const fs::path folder = fs::canonical(dir.path());
        const ListWithStaleBackup list;
        const fs::path trace = folder / "trace";

        EXPECT_EQ(
            tracedRun(trace, std::string(c.program) + ":fsync:" + folder.string() + "/:1:SIGKILL")
                .status,
            c.status);

        bool killed = false;
        for (const TracedCall& call : tracedCalls(trace))
            killed = killed || (call.result == "SIGKILL" && call.program == c.program);
        EXPECT_TRUE(killed) << "the kill was never sent";
        // The one file a killed program leaves besides, its lock file, is taken by the next run.
        EXPECT_EQ(fs::remove(folderLockName), c.program == std::string("kelvora"));
        list.expectLeft(c.backupMade);
    }
}

// Where the file system makes no nameless files, the new list has a hidden name while it is
// written: a signal that ends the run there removes it, and leaves the list as it was.
class EndedReplacement : public ::testing::TestWithParam<int> {};

TEST_P(EndedReplacement, WithANamedNewFileLeavesTheOldListAndNoNewFile) {
    const int signal = GetParam();
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    const ListWithStaleBackup list;
    const fs::path trace = folder / "trace";
    const std::string name = sigabbrev_np(signal);

    EXPECT_EQ(tracedRun(trace, joinedRules(refusal(NewFiles::Named),
                                           "kelvora:fsync:" + folder.string() + "/:1:SIG" + name))
                  .status,
              128 + signal);

    bool ended = false;
    for (const TracedCall& call : tracedCalls(trace))
        ended = ended || (call.result == "SIG" + name && call.program == "kelvora" &&
                          fs::path(call.path).filename().string().starts_with(".kelvora-new-"));
    fs::remove(trace);
    EXPECT_TRUE(ended) << "the signal was never sent while the new list had a name";
    // Its lock file goes too: only a kill leaves that.
    EXPECT_FALSE(fs::exists(folderLockName)) << "the run's lock file outlived it";
    list.expectLeft(true);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedReplacement, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Every other signal that ends the process does the same as those three.
INSTANTIATE_TEST_SUITE_P(UserSignals, EndedReplacement, ::testing::Values(SIGUSR1),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// On the in-place road (here taken by a list with a second name) the list's own bytes are
// overwritten: before the first of them moves, its backup has been checked once more and written
// to the disk with its folder, so that a kill in the middle leaves every record in the backup.
TEST(KilledInPlaceRewrite, HalfWayLeavesEveryRecordInTheBackupOnTheDisk) {
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    // More than one block of the rewrite, so that the kill comes with part of it done.
    const std::vector<std::string> records = mixedCaseRecords(700);
    const std::string original = joined(records);
    const std::string sorted = joined(sortedRecords(records));
    constexpr std::size_t block = 65536;
    ASSERT_GT(original.size(), block);
    writeFile("dir.lst", original);
    fs::create_hard_link("dir.lst", "same.lst");
    const fs::path trace = folder / "trace";

    EXPECT_EQ(tracedRun(trace, "kelvora:write:" + folder.string() + "/dir.lst:2:SIGKILL").status,
              128 + SIGKILL);

    EXPECT_TRUE(readFile("dir-lst.old") == original) << "the backup does not hold the list";
    const std::string list = readFile("same.lst");
    EXPECT_TRUE(list.substr(0, block) == sorted.substr(0, block)) << "the rewrite had not begun";
    EXPECT_TRUE(list.substr(block) == original.substr(block)) << "the kill came late";
    struct stat backup {};
    ASSERT_EQ(::stat("dir-lst.old", &backup), 0);
    const std::vector<TracedCall> calls = tracedCalls(trace);
    std::size_t kill = calls.size();
    std::size_t backupSynced = calls.size();
    std::size_t folderSynced = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const TracedCall& call = calls[i];
        if (call.program != "kelvora")
            continue;
        if (call.result == "SIGKILL" && kill == calls.size())
            kill = i;
        if (call.call == "fsync" && call.succeeded() && call.kind == 'f' &&
            call.inode == backup.st_ino)
            backupSynced = std::min(backupSynced, i);
        if (call.call == "fsync" && call.succeeded() && call.kind == 'd' &&
            call.path == folder.string() && i > backupSynced)
            folderSynced = std::min(folderSynced, i);
    }
    ASSERT_LT(kill, calls.size()) << "the kill was never sent";
    EXPECT_LT(backupSynced, kill) << "the program did not sync the backup before the rewrite";
    EXPECT_LT(folderSynced, kill) << "nor its folder after it";
}

}  // namespace

}  // namespace kelvora
