// Two runs of the built program started in one folder: the second is refused before it draws or
// touches anything, and the first goes on unharmed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

/// Whether process `pid` holds a flock on `folder`, by the kernel's table of locks.
bool holdsLockOn(pid_t pid, const std::filesystem::path& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234567 0 EOF"
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, owner, device;
        fields >> number >> kind >> advisory >> access >> owner >> device;
        if (kind == "FLOCK" && owner == std::to_string(pid) &&
            device.ends_with(":" + std::to_string(status.st_ino)))
            return true;
    }
    return false;
}

TEST(TwoRuns, TheSecondInTheSameFolderIsRefusedAndTheFirstIsUnharmed) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    writeFile("dir.lst", joined(records));
    const std::vector<std::string> environment = runEnvironment();

    // The first waits at the title screen for its list name.
    ProgramProcess first(dir.path(), environment);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!holdsLockOn(first.pid(), dir.path()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(holdsLockOn(first.pid(), dir.path()));

    ProgramProcess second(dir.path(), environment);
    second.type("\rn\r");
    second.endInput();
    EXPECT_EQ(second.wait(), 1);
    EXPECT_EQ(second.error(), "kelvora: another kelvora is running in this folder\n");
    EXPECT_EQ(second.output(), "") << "the refused run drew its screen";
    EXPECT_THAT(filesIn(dir.path()), ::testing::ElementsAre("dir.lst"));

    first.type("\rn\r");
    first.endInput();
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(first.error(), "");
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));

    ProgramProcess third(dir.path(), environment);
    third.type("\rn\r");
    third.endInput();
    EXPECT_EQ(third.wait(), 0) << "the lock went with the first run";
    EXPECT_EQ(third.error(), "");
}

}  // namespace

}  // namespace kelvora
