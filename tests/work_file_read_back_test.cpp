// Nothing another user could have touched between two stages reaches the list unchecked. In a
// group's folder another user may rename a file of her own over a work file between the stage
// that wrote it and the one that reads it back, a member of the list's group may write into the
// work files of a group-writable list, and a work file the other user made before the run stays
// open in her hands: the run reads back only the files it wrote, as it left them, checks the
// entries of the sorted work files against those that went into the sort, and refuses anything
// else before the list changes; a list rewritten in place is rewritten only over a backup that
// still holds it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_handle.h"
#include "core/stage_events.h"
#include "names/list_names.h"
#include "stages/backup_export_stage.h"
#include "stages/filter_stage.h"
#include "stages/rebuild_stage.h"
#include "stages/reorder_stage.h"
#include "stages/run_files.h"
#include "stages/sort_stage.h"
#include "testing/list_fixtures.h"
#include "testing/programs_for_any_user.h"
#include "testing/run_support.h"
#include "testing/shared_folder.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// The stage after which another user changes a work file.
enum class Stage { Export, Sort, Reorder };

/// What a whole pass of the stages raised, in the form "CODE: FILE: REASON"; "0" for nothing.
std::string outcomeOf(const std::optional<Failure>& failure) {
    if (!failure)
        return "0";
    return std::to_string(static_cast<int>(failure->code())) + ": " + failure->fileName() + ": " +
           failure->reason();
}

/// What stagesAsBob() gives when the system does not let the child take bob's part.
const std::string refusedOutcome = "the system does not let this test take bob's part (needs root)";

/// Runs the alphabetizing stages on dir.lst in `folder` as bob, in a child process, with
/// `change` made after `after` (it starts as root and takes the other user's part itself); what
/// they raised (see outcomeOf).
std::string stagesAsBob(const fs::path& folder, Stage after, const std::function<void()>& change) {
    // The sort stage starts the interpreter as bob.
    const std::string interpreter = programsForAnyUser().interpreter();
    const ChildEnd end = runInChild([&](int report) {
        // The team's members leave their files writable by the team.
        ::umask(002);
        if (::chdir(folder.c_str()) != 0)
            return 1;
        if (!actAs(bob))
            return childSetupRefused;
        ProgramRun run(interpreter);
        const RunFiles files = RunFiles::of(ListNames::of("dir"));
        const auto changeAfter = [&](Stage stage) {
            if (stage != after)
                return;
            if (::seteuid(0) != 0)
                ::_exit(2);
            change();
            if (!actAs(bob))
                ::_exit(2);
        };
        const std::optional<Failure> failure = failureOf([&] {
            StageEvents unwatched;
            runBackupAndExport(run.console, run.channels, run.shell, files, unwatched);
            changeAfter(Stage::Export);
            const EntryTally copied = runFilter(run.console, run.channels, files, unwatched).copied;
            runSortStage(run.console, run.channels, run.shell, files);
            changeAfter(Stage::Sort);
            const EntryTally sorted = runReorder(run.console, run.channels, files, unwatched);
            // The rebuild closes them first: the change comes once sortdir4 is complete.
            run.channels.closeAll();
            changeAfter(Stage::Reorder);
            runRebuild(run.console, run.channels, files, sorted, copied, unwatched);
        });
        run.channels.closeAllQuietly();
        return writeAll(report, outcomeOf(failure)).ok() ? 0 : 1;
    });
    if (end.status == childSetupRefused)
        return refusedOutcome;
    return end.status == 0 ? end.report : "the child failed: " + std::to_string(end.status);
}

/// The work file `name` with the first byte of its first value changed: one entry forged, the
/// count of lines the same.
std::string forged(const std::string& name) {
    std::string bytes = readFile(name);
    if (bytes.size() > 1)
        bytes[1] = bytes[1] == 'X' ? 'Y' : 'X';
    return bytes;
}

/// As `user`, puts a forged copy of `name`, a file of her own, in its place by rename.
void renameForgedOver(const std::string& name, const TestUser& user) {
    const std::string bytes = forged(name);
    if (!actAs(user))
        ::_exit(2);
    writeFile(name + ".new", bytes);
    fs::rename(name + ".new", name);
}

/// As `user`, writes one forged byte into `name` where it is, without changing its size.
void writeForgedByteInto(const std::string& name, const TestUser& user) {
    const std::string bytes = forged(name);
    if (!actAs(user))
        ::_exit(2);
    const FileHandle file(::open(name.c_str(), O_WRONLY | O_CLOEXEC));
    if (!file.valid() || ::pwrite(file.get(), bytes.data() + 1, 1, 1) != 1)
        ::_exit(3);
}

struct ReadBackCase {
    const char* name;
    Stage after;
    /// The list's mode: the team may write a group-writable list's work files and backup.
    mode_t listMode;
    /// The list has a second name, and is rewritten in place.
    bool secondName;
    std::function<void()> change;
    /// What the stages raise.
    std::string outcome;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string replacedReason =
    ": is no longer the file this run wrote: another file was put in its place, or it was "
    "changed, since";

class WorkFileReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(WorkFileReadBack, ChangedByAnotherUserIsRefusedBeforeTheListChanges) {
    const ReadBackCase& c = GetParam();
    const SharedFolder shared(SharedKind::GroupFolder);
    const std::vector<std::string> records = mixedCaseRecords(30);
    const std::string list = joined(records);
    shared.writeAs(bob, "dir.lst", list, c.listMode);
    if (c.secondName)
        fs::create_hard_link(shared.path() / "dir.lst", shared.path() / "same.lst");

    const std::string outcome = stagesAsBob(shared.path(), c.after, c.change);
    if (outcome == refusedOutcome)
        GTEST_SKIP() << outcome;

    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(readFile(shared.path() / "dir.lst"), list);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WorkFileReadBack,
    ::testing::Values(
        ReadBackCase{"SortdirReplacedAfterTheExport", Stage::Export, 0600, false,
                     [] { renameForgedOver("sortdir", alice); }, "75: sortdir" + replacedReason},
        ReadBackCase{"Sortdir4ReplacedAfterTheReorder", Stage::Reorder, 0600, false,
                     [] { renameForgedOver("sortdir4", alice); }, "75: sortdir4" + replacedReason},
        ReadBackCase{"Sortdir4OfAGroupWritableListWrittenIntoAfterTheReorder", Stage::Reorder, 0660,
                     false, [] { writeForgedByteInto("sortdir4", carol); },
                     "75: sortdir4" + replacedReason},
        ReadBackCase{"Sortdir3ReplacedAfterTheSort", Stage::Sort, 0600, false,
                     [] { renameForgedOver("sortdir3", alice); },
                     "62: sortdir3: holds other entries than the 30 that went into the sort"},
        // Rewritten in place, the list has only its backup to fall back on: that is checked
        // again, whole, just before.
        ReadBackCase{"BackupOfAGroupWritableListWrittenIntoBeforeAnInPlaceRewrite", Stage::Reorder,
                     0660, true, [] { writeForgedByteInto("dir-lst.old", carol); },
                     "75: dir-lst.old: does not hold the same bytes as dir.lst"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact way in: she made sortdir4 before the run, keeps it open for writing and forges a line
// the moment the reorder has written it. The run wrote a file of its own in its place, so her
// line reaches nothing.
TEST(WorkFileReadBack, MadeBeforehandByAnotherUserIsNotTheOneTheRunReadsBack) {
    const SharedFolder shared(SharedKind::GroupFolder);
    const std::vector<std::string> records = mixedCaseRecords(30);
    shared.writeAs(bob, "dir.lst", joined(records), 0600);
    shared.writeAs(alice, "sortdir4", "", 0666);
    const FileHandle hers(::open((shared.path() / "sortdir4").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(hers.valid());

    const std::string outcome = stagesAsBob(shared.path(), Stage::Reorder, [&] {
        const std::string line = forged("sortdir4").substr(0, 106);
        if (::pwrite(hers.get(), line.data(), line.size(), 0) != 106)
            ::_exit(3);
    });
    if (outcome == refusedOutcome)
        GTEST_SKIP() << outcome;

    EXPECT_EQ(outcome, "0");
    EXPECT_EQ(readFile(shared.path() / "dir.lst"), joined(sortedRecords(records)));
}

// Whatever made sortdir4, the rebuild reads back the entries the reorder counted or leaves the
// list alone: here a sortdir4 of other entries, of the right count, that this pass's table
// never wrote (so that no record of how it was left stands in the way).
TEST(WorkFileReadBack, EntriesReadBackFromSortdir4AreThoseTheReorderWrote) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(30);
    const std::string list = joined(records);
    writeFile("dir.lst", list);
    const RunFiles files = RunFiles::of(ListNames::of("dir"));
    EntryTally copied;
    EntryTally sorted;
    StageEvents unwatched;
    {
        ProgramRun run;
        runBackupAndExport(run.console, run.channels, run.shell, files, unwatched);
        copied = runFilter(run.console, run.channels, files, unwatched).copied;
        runSortStage(run.console, run.channels, run.shell, files);
        sorted = runReorder(run.console, run.channels, files, unwatched);
        run.channels.closeAll();
    }
    writeFile("sortdir4", forged("sortdir4"));

    ProgramRun rebuild;
    const std::optional<Failure> failure = failureOf(
        [&] { runRebuild(rebuild.console, rebuild.channels, files, sorted, copied, unwatched); });
    EXPECT_EQ(outcomeOf(failure),
              "62: sortdir4: holds other entries than the 30 that the reorder "
              "wrote");
    EXPECT_EQ(readFile("dir.lst"), list);
}

}  // namespace

}  // namespace kelvora
