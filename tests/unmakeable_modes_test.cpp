// On a file system that keeps no modes or owners (as FAT), fchmod and fchown fail with ENOSYS,
// EPERM or EOPNOTSUPP: a copy and a rebuild go on without them. Any other failure of theirs is
// still one, and so is a failure to force the copy to the disk: either leaves nothing behind. Where
// the file system makes no nameless files, the hidden one that stands in is removed just the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/call_trace.h"
#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/test_process.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// The environment entries that make the preloaded call library apply `faults`.
std::vector<std::string> withFaults(std::vector<std::string> environment,
                                    const std::vector<std::string>& faults) {
    std::string rules;
    for (const std::string& fault : faults)
        rules += (rules.empty() ? "" : ";") + fault;
    // Nothing here reads the trace: it goes nowhere.
    const std::vector<std::string> entries = callFaultEnvironment("/dev/null", rules);
    environment.insert(environment.end(), entries.begin(), entries.end());
    return environment;
}

/// A rule that makes every `call` of every program fail with the errno named `error`.
std::string fault(const char* call, const char* error) {
    return std::string("*:") + call + ":*:*:" + error;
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
                      CopyCase{"ModesUnsupportedENOSYS", {fault("fchmod", "ENOSYS")}, true},
                      CopyCase{"ModesRefusedEPERM", {fault("fchmod", "EPERM")}, true},
                      CopyCase{"ModesUnsupportedEOPNOTSUPP", {fault("fchmod", "EOPNOTSUPP")}, true},
                      CopyCase{"ModeChangeFailsEIO", {fault("fchmod", "EIO")}, false},
                      CopyCase{"NoNamelessFiles", {fault("tmpfile", "EOPNOTSUPP")}, true},
                      CopyCase{"SyncFailsEIO", {fault("fsync", "EIO")}, false},
                      CopyCase{"NoNamelessFilesAndSyncFailsEIO",
                               {fault("tmpfile", "EOPNOTSUPP"), fault("fsync", "EIO")},
                               false},
                      CopyCase{"NoNamelessFilesAndModeChangeFailsEIO",
                               {fault("tmpfile", "EOPNOTSUPP"), fault("fchmod", "EIO")},
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RebuildUnderFaults, SortsTheListWhereModesAndOwnersCannotBeSet) {
    for (const char* error : {"ENOSYS", "EPERM", "EOPNOTSUPP"}) {
        ScratchDirectory dir;
        const std::vector<std::string> records = mixedCaseRecords(30);
        writeFile("dir.lst", joined(records));
        const HeadlessRun run = runHeadless(
            dir.path(), "\rn\r",
            withFaults(runEnvironment(), {fault("fchmod", error), fault("fchown", error),
                                          fault("tmpfile", "EOPNOTSUPP")}));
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
