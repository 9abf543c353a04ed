// A pass finds each of its files once, as it begins: a file put beside the list afterwards under
// a spelling that would now win the case-insensitive match does not take the list's place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stage_events.h"
#include "names/list_names.h"
#include "stages/backup_export_stage.h"
#include "stages/filter_stage.h"
#include "stages/rebuild_stage.h"
#include "stages/reorder_stage.h"
#include "stages/run_files.h"
#include "stages/sort_stage.h"
#include "testing/list_fixtures.h"
#include "testing/run_support.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

TEST(NameResolvedOnce, TheRebuildReplacesTheListTheExportRead) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(20);
    writeFile("Dir.lst", joined(records));
    const std::string intruder = record("not", "the", "list");

    ProgramRun run;
    StageEvents unwatched;
    const RunFiles files = RunFiles::of(ListNames::of("dir"));
    runBackupAndExport(run.console, run.channels, run.shell, files, unwatched);
    const EntryTally copied = runFilter(run.console, run.channels, files, unwatched).copied;
    runSortStage(run.console, run.channels, run.shell, files);
    // The exact spelling of the name typed wins a match made from now on.
    writeFile("dir.lst", intruder);
    const EntryTally sorted = runReorder(run.console, run.channels, files, unwatched);
    runRebuild(run.console, run.channels, files, sorted, copied, unwatched);
    run.channels.closeAll();

    EXPECT_EQ(readFile("Dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile("dir.lst"), intruder);
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
}

}  // namespace

}  // namespace kelvora
