// Started with standard descriptors closed (as some job runners do), neither program lets a file
// it opens take their place: the trap's message and the copy command's report go nowhere
// instead of into the list, its backup or a copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/scratch_directory.h"
#include "testing/test_process.h"

namespace kelvora {

namespace {

struct ClosedCase {
    std::string name;
    std::vector<int> closed;
};

void PrintTo(const ClosedCase& c, std::ostream* os) {
    *os << c.name;
}

void closeAll(const std::vector<int>& descriptors) {
    for (const int fd : descriptors)
        ::close(fd);
}

class ClosedDescriptors : public ::testing::TestWithParam<ClosedCase> {};

// The listing question meets the end of input while dir.lst is open: a trap message with the
// list on a low descriptor.
TEST_P(ClosedDescriptors, LeaveTheProgramsFilesAlone) {
    ScratchDirectory scratch;
    const std::vector<std::string> records = mixedCaseRecords(40);
    writeFile("dir.lst", joined(records));
    const bool inputClosed = GetParam().closed.front() == 0;
    // With input closed the name comes from the option; the listing question still reads keys.
    ProgramProcess run(
        scratch.path(), runEnvironment(), [&] { closeAll(GetParam().closed); },
        inputClosed ? std::vector<std::string>{"--list=dir"} : std::vector<std::string>{});
    run.type("\r");
    run.endInput();
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
    EXPECT_EQ(readFile("dir"), "");
}

TEST_P(ClosedDescriptors, LeaveTheCopyCommandsFilesAlone) {
    ScratchDirectory scratch;
    const std::string list = joined(mixedCaseRecords(40));
    writeFile("dir.lst", list);
    const ProcessResult copy = runInterpreter(scratch.path(), "copy dir.lst dir-lst.old",
                                              "/dev/null", [&] { closeAll(GetParam().closed); });
    EXPECT_EQ(copy.status, 0);
    EXPECT_EQ(readFile("dir.lst"), list);
    EXPECT_EQ(readFile("dir-lst.old"), list);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"OutputAndError", {1, 2}},
                                           ClosedCase{"All", {0, 1, 2}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
