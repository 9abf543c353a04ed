// Durability without waiting: each file made durable with an fsync (the backup, the new list) has
// had the write-back of every byte started as it was written, so that the fsync finds little left;
// the backup's bytes are copied by the kernel. Observed with strace on a whole run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/run_support.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

TEST(WriteBack, EveryFsyncedFileHadItsWriteBackStartedAndTheBackupWasCopiedByTheKernel) {
    if (std::system("strace -V > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is missing (scripts/install-packages test installs it)";
    ScratchDirectory dir;
    // The leak check of a sanitized build cannot run under strace.
    // Enough records for several blocks of the new list.
    const std::string list = joined(mixedCaseRecords(9000));
    writeFile("dir.lst", list);
    ProgramProcess run(
        dir.path(), ownEnvironment,
        [] {
            ::setenv("COMSPEC", interpreterProgramPath().c_str(), 1);
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        },
        {"-f", "-y", "-o", "trace", "-e", "trace=copy_file_range,sync_file_range,fsync",
         programPath()},
        "/usr/bin/strace");
    run.type("\rn\r");
    run.endInput();
    ASSERT_EQ(run.wait(), 0) << run.error();
    ASSERT_EQ(run.error(), "");

    // Bytes whose write-back was started, by file; and the files made durable, in order.
    std::map<std::string, long long> started;
    std::map<std::string, long long> durable;
    long long copiedByKernel = 0;
    const std::regex call(R"(^\d+ +(\w+)\(\d+<([^>]*)>(?:\(deleted\))?(?:, (.*))?\) += (-?\d+))");
    std::istringstream trace(readFile("trace"));
    for (std::string line; std::getline(trace, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, call))
            continue;
        const std::string name = match[1];
        const std::string path = match[2];
        const long long result = std::stoll(match[4]);
        if (name == "copy_file_range" && result > 0) {
            copiedByKernel += result;
        } else if (name == "sync_file_range") {
            long long offset = 0;
            long long length = 0;
            std::istringstream(match[3].str()) >> offset;
            std::istringstream(match[3].str().substr(match[3].str().find(',') + 1)) >> length;
            EXPECT_FALSE(durable.contains(path)) << "write-back started after the fsync: " << line;
            started[path] += length;
        } else if (name == "fsync" && !std::filesystem::is_directory(path)) {
            durable[path] = started[path];
        }
    }
    EXPECT_EQ(copiedByKernel, static_cast<long long>(list.size()));
    // The backup and the new list.
    ASSERT_EQ(durable.size(), 2u) << readFile("trace");
    for (const auto& [path, bytes] : durable)
        EXPECT_EQ(bytes, static_cast<long long>(list.size())) << path;
    EXPECT_EQ(readFile("dir-lst.old"), list);
}

}  // namespace

}  // namespace kelvora
