// Two runs of the built program started in one folder: the second is refused before it draws or
// touches anything, and the first goes on unharmed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/folder_lock_probe.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

TEST(TwoRuns, TheSecondInTheSameFolderIsRefusedAndTheFirstIsUnharmed) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    writeFile("dir.lst", joined(records));
    const std::vector<std::string> environment = runEnvironment();

    // The first waits at the title screen for its list name.
    ProgramProcess first(dir.path(), environment);
    ASSERT_TRUE(waitForFolderLock(dir.path()));

    ProgramProcess second(dir.path(), environment);
    second.type("\rn\r");
    second.endInput();
    EXPECT_EQ(second.wait(), 1);
    // Started without a FOLDER, it names the folder it was started in.
    EXPECT_EQ(second.error(), "kelvora: another run holds the lock of the folder '" +
                                  std::filesystem::canonical(dir.path()).string() + "' (" +
                                  folderLockName + ")\n");
    EXPECT_EQ(second.output(), "") << "the refused run drew its screen";
    EXPECT_THAT(filesIn(dir.path()), ::testing::ElementsAre(folderLockName, "dir.lst"));

    first.type("\rn\r");
    first.endInput();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(first.error(), "");
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
    EXPECT_FALSE(std::filesystem::exists(folderLockName)) << "the lock file outlived its run";

    ProgramProcess third(dir.path(), environment);
    third.type("\rn\r");
    third.endInput();
    EXPECT_EQ(third.wait(), 0) << "the lock went with the first run";
    EXPECT_EQ(third.error(), "");
}

}  // namespace

}  // namespace kelvora
