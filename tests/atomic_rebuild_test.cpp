// The list file is at every instant its old bytes or the whole sorted result: a kill or a full
// disk during the rebuild leaves the old list and nothing else, and the next run sorts it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_run.h"
#include "testing/folder_lock_probe.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/run_support.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

/// Starts the built program headless in the current directory with `keys` as its whole input.
std::unique_ptr<ProgramProcess> startProgram(const std::string& keys) {
    auto program = std::make_unique<ProgramProcess>(fs::current_path(), runEnvironment());
    program->type(keys);
    program->endInput();
    return program;
}

/// The descriptors of process `pid` open on `path`.
std::vector<std::string> descriptorsOn(pid_t pid, const fs::path& path) {
    std::vector<std::string> found;
    std::error_code error;
    const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (fs::read_symlink(entry.path(), error) == path && !error)
            found.push_back(entry.path().filename().string());
    }
    return found;
}

/// How far descriptor `fd` of `pid` has come, and whether it is open for reading only; nothing
/// when it is gone.
struct Descriptor {
    long long position = -1;
    bool readOnly = false;
};
std::optional<Descriptor> descriptorInfo(pid_t pid, const std::string& fd) {
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + fd);
    Descriptor found;
    std::string key;
    bool complete = false;
    while (info >> key) {
        if (key == "pos:") {
            info >> found.position;
        } else if (key == "flags:") {
            std::string flags;
            info >> flags;
            found.readOnly = (std::stoi(flags, nullptr, 8) & O_ACCMODE) == O_RDONLY;
            complete = true;
        }
    }
    return complete ? std::optional<Descriptor>(found) : std::nullopt;
}

/// Waits until the rebuild of `pid` (the only stage that reads sortdir4) has read `share` of it;
/// true when it got there while the program was still running.
bool waitForTheRebuild(ProgramProcess& program, const fs::path& sorted, double share) {
    const pid_t pid = program.pid();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (program.wait(std::chrono::seconds(0)) != -1)
            return false;
        for (const std::string& fd : descriptorsOn(pid, sorted)) {
            const std::optional<Descriptor> info = descriptorInfo(pid, fd);
            if (info && info->readOnly &&
                info->position >=
                    static_cast<long long>(share * static_cast<double>(fs::file_size(sorted))))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

/// A list large enough for its rebuild to be caught at work, and the same list sorted; made once.
struct LargeList {
    std::string original;
    std::string sorted;
};
const LargeList& largeList() {
    static const LargeList list = [] {
        const std::vector<std::string> records = mixedCaseRecords(60000);
        return LargeList{joined(records), joined(sortedRecords(records))};
    }();
    return list;
}

class KilledRebuild : public ::testing::TestWithParam<double> {};

TEST_P(KilledRebuild, LeavesTheOldListAndTheNextRunSortsIt) {
    ScratchDirectory dir;
    const std::string& original = largeList().original;
    writeFile("dir.lst", original);

    const std::unique_ptr<ProgramProcess> first = startProgram("\rn\r");
    ASSERT_GT(first->pid(), 0);
    const bool reached =
        waitForTheRebuild(*first, fs::canonical(dir.path()) / "sortdir4", GetParam());
    ::kill(first->pid(), SIGKILL);
    first->wait();
    ASSERT_TRUE(reached) << "the run never got to that point of the rebuild";

    EXPECT_EQ(readFile("dir.lst"), original);
    // The lock file too, which the next run takes.
    EXPECT_THAT(filesIn(dir.path()), ElementsAre(folderLockName, "dir-lst.old", "dir.lst",
                                                 "sortdir", "sortdir2", "sortdir3", "sortdir4"));

    EXPECT_EQ(startProgram("\rn\r")->wait(), 0);
    EXPECT_EQ(readFile("dir-lst.old"), original);
    EXPECT_EQ(readFile("dir.lst"), largeList().sorted);
    EXPECT_THAT(filesIn(dir.path()), ElementsAre("dir", "dir-lst.old", "dir.lst", "sortdir",
                                                 "sortdir2", "sortdir3", "sortdir4"));
}

INSTANTIATE_TEST_SUITE_P(AtShareOfTheSortedFileRead, KilledRebuild,
                         ::testing::Values(0.0, 0.25, 0.5, 0.75), [](const auto& info) {
                             return "Percent" + std::to_string(static_cast<int>(info.param * 100));
                         });

TEST(FullDisk, DuringTheRebuildLeavesTheOldListAndNoNewFile) {
    ScratchDirectory dir;
    const long long count = 20000;
    const std::string original = joined(mixedCaseRecords(static_cast<int>(count)));
    // Room for the list, its backup and the four work files, and for half a new list.
    const long long room = 2 * 96 * count + 4 * 106 * (count + 1) + 48 * count;
    fs::create_directory("disk");

    const ChildRun run = runProgramInChild(
        "\rn\r",
        [&] {
            const std::string size = "size=" + std::to_string(room);
            if (!privateMounts() || ::mount("tmpfs", "disk", "tmpfs", 0, size.c_str()) != 0 ||
                ::chdir("disk") != 0)
                return false;
            writeFile("dir.lst", original);
            return true;
        },
        {},
        [&] {
            std::string files;
            for (const std::string& name : filesIn("."))
                files += name + " ";
            return (readFile("dir.lst") == original ? "old list; " : "changed list; ") + files;
        });

    if (run.refused)
        GTEST_SKIP() << "the system does not let this test mount a file system";
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.row23.substr(4, 20), " dont know the error");
    EXPECT_EQ(run.report, "old list; dir-lst.old dir.lst sortdir sortdir2 sortdir3 sortdir4 ");
}

}  // namespace

}  // namespace kelvora
