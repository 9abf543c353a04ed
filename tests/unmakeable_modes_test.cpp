// On a file system that keeps no modes or owners (as FAT), fchmod and fchown fail with ENOSYS,
// EPERM or EOPNOTSUPP: a copy and a rebuild go on without them. Any other failure of theirs is
// still one, and so is a failure to force the copy to the disk: either leaves nothing behind. Where
// the file system makes no nameless files, the hidden one that stands in is removed just the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/test_process.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// The environment entries that make the preloaded library inject `faults`.
std::vector<std::string> withFaults(std::vector<std::string> environment,
                                    const std::vector<std::string>& faults) {
    environment.push_back("LD_PRELOAD=" + faultShimPath());
    // The sanitizers' runtime need not come first: the library only passes calls on.
    environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    environment.insert(environment.end(), faults.begin(), faults.end());
    return environment;
}

std::string fault(const char* call, int error) {
    return std::string("KELVORA_FAULT_") + call + "=" + std::to_string(error);
}

struct CopyCase {
    const char* name;
    std::vector<std::string> faults;
    bool copied;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyUnderFaults : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyUnderFaults, CopiesWholeOrLeavesTheDestinationAndNothingElse) {
    const CopyCase& c = GetParam();
    for (const bool existing : {false, true}) {
        ScratchDirectory dir;
        writeFile("a", "alpha\n");
        if (existing)
            writeFile("b", "old b\n");
        std::vector<std::string> environment = withFaults({}, c.faults);
        const ProcessResult result = runInterpreter(dir.path(), "copy a b", "/dev/null", [&] {
            for (std::string& entry : environment)
                ::putenv(entry.data());
        });
        const std::string where = existing ? " onto an existing file" : " onto a new file";
        EXPECT_EQ(result.status, c.copied ? 0 : 1) << where << ": " << result.output;
        EXPECT_TRUE(result.output.ends_with(c.copied ? "1 file(s) copied\n" : "0 file(s) copied\n"))
            << where << ": " << result.output;
        if (c.copied || existing) {
            EXPECT_EQ(readFile("b"), c.copied ? "alpha\n" : "old b\n") << where;
        }
        const std::vector<std::string> expected = c.copied || existing
                                                      ? std::vector<std::string>{"a", "b"}
                                                      : std::vector<std::string>{"a"};
        EXPECT_EQ(filesIn(dir.path()), expected) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CopyUnderFaults,
    ::testing::Values(CopyCase{"NoFaults", {}, true},
                      CopyCase{"ModesUnsupportedENOSYS", {fault("FCHMOD", ENOSYS)}, true},
                      CopyCase{"ModesRefusedEPERM", {fault("FCHMOD", EPERM)}, true},
                      CopyCase{"ModesUnsupportedEOPNOTSUPP", {fault("FCHMOD", EOPNOTSUPP)}, true},
                      CopyCase{"ModeChangeFailsEIO", {fault("FCHMOD", EIO)}, false},
                      CopyCase{"NoNamelessFiles", {fault("TMPFILE", EOPNOTSUPP)}, true},
                      CopyCase{"SyncFailsEIO", {fault("FSYNC", EIO)}, false},
                      CopyCase{"NoNamelessFilesAndSyncFailsEIO",
                               {fault("TMPFILE", EOPNOTSUPP), fault("FSYNC", EIO)},
                               false},
                      CopyCase{"NoNamelessFilesAndModeChangeFailsEIO",
                               {fault("TMPFILE", EOPNOTSUPP), fault("FCHMOD", EIO)},
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RebuildUnderFaults, SortsTheListWhereModesAndOwnersCannotBeSet) {
    for (const int error : {ENOSYS, EPERM, EOPNOTSUPP}) {
        ScratchDirectory dir;
        const std::vector<std::string> records = mixedCaseRecords(30);
        writeFile("dir.lst", joined(records));
        const HeadlessRun run = runHeadless(
            dir.path(), "\rn\r",
            withFaults(runEnvironment(), {fault("FCHMOD", error), fault("FCHOWN", error),
                                          fault("TMPFILE", EOPNOTSUPP)}));
        EXPECT_EQ(run.status, 0) << error;
        EXPECT_EQ(run.error, "") << error;
        EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records))) << error;
        EXPECT_EQ(readFile("dir-lst.old"), joined(records)) << error;
        EXPECT_EQ(filesIn(dir.path()),
                  (std::vector<std::string>{"dir", "dir-lst.old", "dir.lst", "sortdir", "sortdir2",
                                            "sortdir3", "sortdir4"}))
            << error;
    }
}

}  // namespace

}  // namespace kelvora
