// A list with bytes past the last record a list can have is refused before its backup, with the
// number of records on standard error; the sparse files here have the sizes without the data.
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

struct OversizedCase {
    const char* name;
    long long size;
};

void PrintTo(const OversizedCase& c, std::ostream* os) {
    *os << c.name;
}

class OversizedList : public ::testing::TestWithParam<OversizedCase> {};

TEST_P(OversizedList, IsRefusedBeforeAByteIsCopied) {
    const OversizedCase& c = GetParam();
    ScratchDirectory dir;
    writeFile("dir.lst", "");
    std::filesystem::resize_file("dir.lst", static_cast<std::uintmax_t>(c.size));

    ProgramProcess run(dir.path(), runEnvironment());
    run.type("\r");
    run.endInput();
    EXPECT_EQ(run.wait(), 0);
    const std::string error = run.error();
    EXPECT_TRUE(
        error.starts_with("kelvora: error 63: Bad record number: dir.lst: holds 44739244 "
                          "records, more than the 44739243 a list file can have\n"))
        << error;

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

INSTANTIATE_TEST_SUITE_P(Sizes, OversizedList,
                         ::testing::Values(OversizedCase{"OneRecordMore", (largestList + 1) * 96},
                                           OversizedCase{"PartialRecordMore",
                                                         largestList * 96 + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
