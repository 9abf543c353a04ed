// A list with bytes past the last record a list can have is refused before its backup, with the
// number of records on standard error, and the largest list is let through to its backup; the
// sparse files here have the sizes without the data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testing/headless_run.h"
#include "testing/program_process.h"
#include "testing/run_support.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

constexpr long long largestList = 44'739'243;

const std::string refusal =
    "kelvora: error 63: Bad record number: dir.lst: holds 44739244 records, more than the "
    "44739243 a list file can have\n";
const std::string missingInterpreter = "/no/such/interpreter";

struct ListSizeCase {
    const char* name;
    long long size;
    /// The run's interpreter: one that cannot start ends the run at the backup, its first step
    /// after the check, before anything of a list let through is copied.
    std::string comspec;
    /// How standard error begins.
    std::string error;
};

void PrintTo(const ListSizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ListSize : public ::testing::TestWithParam<ListSizeCase> {};

TEST_P(ListSize, IsCheckedBeforeAByteIsCopied) {
    const ListSizeCase& c = GetParam();
    ScratchDirectory dir;
    writeFile("dir.lst", "");
    std::filesystem::resize_file("dir.lst", static_cast<std::uintmax_t>(c.size));

    ProgramProcess run(dir.path(), runEnvironment(c.comspec));
    run.type("\r");
    run.endInput();
    EXPECT_EQ(run.wait(), 0);
    const std::string error = run.error();
    EXPECT_TRUE(error.starts_with(c.error)) << error;

    struct stat list {};
    ASSERT_EQ(::stat("dir.lst", &list), 0);
    EXPECT_EQ(list.st_size, c.size);
    EXPECT_EQ(list.st_blocks, 0) << "the list was written to";
    EXPECT_FALSE(std::filesystem::exists("dir-lst.old"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (entry.path().filename() != "dir.lst") {
            EXPECT_LE(entry.file_size(), 256u) << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ListSize,
    ::testing::Values(
        ListSizeCase{"OneRecordMore", (largestList + 1) * 96, interpreterProgramPath(), refusal},
        ListSizeCase{"PartialRecordMore", largestList * 96 + 1, interpreterProgramPath(), refusal},
        ListSizeCase{"LargestLetThrough", largestList * 96, missingInterpreter,
                     "kelvora: error 5: Illegal function call: " + missingInterpreter +
                         ": No such file or directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
