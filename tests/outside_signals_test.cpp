// Signals from outside: one that ends a run leaves nothing of it behind, its lock file included,
// and the next run goes on; one ignored when the run started (a hangup under nohup) stays
// ignored, by the program and by the commands it runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "testing/call_trace.h"
#include "testing/file_bytes.h"
#include "testing/folder_lock_probe.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

class EndedRun : public ::testing::TestWithParam<int> {};

// Sent while the run waits for its list name, holding the folder's lock.
TEST_P(EndedRun, LeavesNoLockFileAndTheNextRunGoes) {
    const int signal = GetParam();
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    writeFile("dir.lst", joined(records));

    ProgramProcess run(dir.path(), runEnvironment());
    ASSERT_TRUE(waitForFolderLock(dir.path()));
    ASSERT_EQ(::kill(run.pid(), signal), 0);
    EXPECT_EQ(run.wait(), 128 + signal);
    EXPECT_THAT(filesIn(dir.path()), ::testing::ElementsAre("dir.lst"))
        << "the ended run left files behind";

    const HeadlessRun next = runHeadless(dir.path(), "\rn\r");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.error, "");
    EXPECT_TRUE(readFile("dir.lst") == joined(sortedRecords(records))) << "not sorted";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedRun,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// Under nohup, a hangup that comes while the commands copy and sort, or while the program's new
// list has a hidden name (the file system refusing nameless files), changes nothing of the run.
TEST(HangupUnderNohup, EndsNeitherTheRunNorItsCommands) {
    const struct {
        const char* name;
        /// Who is hung up, and where; FOLDER stands for the run's folder.
        std::string hangups;
        /// The program hung up, the start of the names of the files it was at, and how many of
        /// its processes must have been hung up at one of them.
        const char* program;
        const char* fileNamed;
        std::size_t processes;
    } cases[] = {
        {"each command at its first write", "kelvora-command:write:*:1:SIGHUP", "kelvora-command",
         "", 2},
        {"the program while its new list has a name",
         "*:tmpfile:*:*:EOPNOTSUPP;kelvora:fsync:FOLDER/:1:SIGHUP", "kelvora", ".kelvora-new-", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory dir;
        const fs::path folder = fs::canonical(dir.path());
        const std::vector<std::string> records = mixedCaseRecords(300);
        writeFile("dir.lst", joined(records));
        const fs::path trace = folder / "trace";
        std::string rules = c.hangups;
        if (const std::size_t at = rules.find("FOLDER"); at != std::string::npos)
            rules.replace(at, std::strlen("FOLDER"), folder.string());
        std::vector<std::string> environment = runEnvironment();
        for (const std::string& entry : callFaultEnvironment(trace, rules))
            environment.push_back(entry);

        ProgramProcess run(folder, environment, {}, {programPath()}, "/usr/bin/nohup");
        const HeadlessRun result = finishHeadless(run, "\rn\r");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.error, "");

        std::set<long> hungUp;
        for (const TracedCall& call : tracedCalls(trace)) {
            if (call.result == "SIGHUP" && call.program == c.program &&
                fs::path(call.path).filename().string().starts_with(c.fileNamed))
                hungUp.insert(call.pid);
        }
        fs::remove(trace);
        EXPECT_GE(hungUp.size(), c.processes) << "the hangup was not sent where it should come";
        EXPECT_TRUE(readFile("dir.lst") == joined(sortedRecords(records))) << "not sorted";
        EXPECT_TRUE(readFile("dir-lst.old") == joined(records)) << "no backup";
        EXPECT_THAT(filesIn("."), ::testing::Not(::testing::Contains(::testing::StartsWith("."))))
            << "a hidden file was left";
    }
}

}  // namespace

}  // namespace kelvora
