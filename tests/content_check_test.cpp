// The list is rewritten only from the entries that went into the sort: a sort result with the
// right number of lines but other entries is refused like a short one.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "testing/list_fixtures.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

/// Writes `name`, an interpreter that runs `sortPart` (shell commands) for the sort command and
/// hands every other command to the real interpreter; returns its path.
std::string fakeSortInterpreter(const std::filesystem::path& dir, const std::string& sortPart) {
    const std::filesystem::path path = dir / "fake-sort";
    writeFile(path, "#!/bin/sh\ncase \"$2\" in sort*) " + sortPart + " ;; esac\nexec " +
                        interpreterProgramPath() + " \"$@\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

struct WrongSort {
    std::string name;
    std::string sortPart;
    /// A sortdir3 left by an earlier run over other records.
    bool staleResult;
};

void PrintTo(const WrongSort& c, std::ostream* out) {
    *out << c.name;
}

class WrongSortResult : public ::testing::TestWithParam<WrongSort> {};

TEST_P(WrongSortResult, OfTheRightLengthLeavesTheListUntouched) {
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    writeFile("dir.lst", original);
    if (GetParam().staleResult) {
        const std::vector<std::string> other = sortedRecords(mixedCaseRecords(60));
        std::string stale;
        for (std::size_t i = 0; i < 49; ++i)
            stale += expectedWorkLine(sortTextOf(other[i]), firstTextOf(other[i]),
                                      secondTextOf(other[i])) +
                     "\r\n";
        writeFile("sortdir3", stale);
    }

    ProgramRun run(fakeSortInterpreter(dir.path(), GetParam().sortPart));
    run.run("\r\x03x");

    EXPECT_EQ(workLines("sortdir3").size(), 49u);
    EXPECT_EQ(run.program.entryCount(), 49);
    EXPECT_EQ(rowText(run.screen(), 23, 15, 61), "* * * ERROR  - File not found - check file name");
    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_EQ(readFile("dir-lst.old"), original);
}

INSTANTIATE_TEST_SUITE_P(
    Results, WrongSortResult,
    ::testing::Values(WrongSort{"OneLineRepeated",
                                "awk 'NR == 1 { line = $0 } END { for (i = 0; i < NR; i++) "
                                "print line }' sortdir2 > sortdir3; exit 0",
                                false},
                      WrongSort{"StaleResultOfASortThatDidNothing", "exit 0", true}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
