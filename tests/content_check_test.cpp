// The list is rewritten only from the entries that went into the sort: a sort result with the
// right number of lines but other entries is refused like a short one, and the reason says which.
// Nor is it rewritten when its backup does not hold its bytes, or is not the run's own, though the
// copy said it had made it.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "testing/fake_interpreter.h"
#include "testing/list_fixtures.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

struct WrongSort {
    std::string name;
    std::string sortPart;
    /// A sortdir3 left by an earlier run over other records.
    bool staleResult;
    /// The lines the result holds.
    std::size_t lines;
    /// Why the result is refused, on standard error.
    std::string diagnostic;
};

void PrintTo(const WrongSort& c, std::ostream* out) {
    *out << c.name;
}

const std::string otherEntries =
    "kelvora: error 62: Input past end of file: sortdir3: holds other entries than the 49 that "
    "went into the sort\n";

class WrongSortResult : public ::testing::TestWithParam<WrongSort> {};

TEST_P(WrongSortResult, LeavesTheListUntouchedAndSaysWhy) {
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

    ProgramRun run(fakeInterpreter(dir.path(), "sort*", GetParam().sortPart));
    run.run("\r\x03x");

    EXPECT_EQ(workLines("sortdir3").size(), GetParam().lines);
    EXPECT_EQ(run.program.entryCount(), static_cast<long long>(GetParam().lines));
    EXPECT_EQ(rowText(run.screen(), 23, 15, 61), "* * * ERROR  - File not found - check file name");
    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_EQ(readFile("dir-lst.old"), original);
    ASSERT_FALSE(run.program.diagnostics().empty());
    EXPECT_EQ(run.program.diagnostics().front(), GetParam().diagnostic);
}

INSTANTIATE_TEST_SUITE_P(
    Results, WrongSortResult,
    ::testing::Values(WrongSort{"OneLineRepeated",
                                "awk 'NR == 1 { line = $0 } END { for (i = 0; i < NR; i++) "
                                "print line }' sortdir2 > sortdir3; exit 0",
                                false, 49, otherEntries},
                      WrongSort{"StaleResultOfASortThatDidNothing", "exit 0", true, 49,
                                otherEntries},
                      WrongSort{"ShortResult", "head -n 20 sortdir2 > sortdir3; exit 0", false, 20,
                                "kelvora: error 62: Input past end of file: sortdir3: holds 20 "
                                "entries, not the 49 that went into the sort\n"},
                      WrongSort{"OneLineLeft", "head -n 1 sortdir2 > sortdir3; exit 0", false, 1,
                                "kelvora: error 62: Input past end of file: sortdir3: holds 1 "
                                "entry, not the 49 that went into the sort\n"}),
    [](const auto& info) { return info.param.name; });

TEST(BackupCheck, BackupOfTheListsSizeWithOtherBytesLeavesTheListUntouched) {
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    writeFile("dir.lst", original);
    std::string changed = original;
    changed.back() = '!';
    writeFile("changed", changed);

    ProgramRun run(
        fakeInterpreter(dir.path(), "copy*dir-lst.old*", "cat changed > dir-lst.old; exit 0"));
    run.run("\rn\r");

    EXPECT_EQ(rowText(run.screen(), 23, 5, 24), " dont know the error");
    EXPECT_EQ(readFile("dir-lst.old"), changed);
    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_FALSE(std::filesystem::exists("sortdir"));
}

// A backup counts only when it is the run's own file: another user's could be taken away or
// changed by her as soon as the list is rewritten, whatever it holds now.
TEST(BackupCheck, AnotherUsersFileWithTheListsBytesLeavesTheListUntouched) {
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    writeFile("dir.lst", original);

    ProgramRun run(fakeInterpreter(dir.path(), "copy*dir-lst.old*",
                                   "cp dir.lst dir-lst.old && chown 64001 dir-lst.old; exit 0"));
    run.run("\rn\r");

    ASSERT_FALSE(run.program.diagnostics().empty()) << "nothing was refused";
    EXPECT_EQ(run.program.diagnostics().front(),
              "kelvora: error 75: Path/File access error: dir-lst.old: belongs to uid 64001, not "
              "to this run's user\n");
    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_FALSE(std::filesystem::exists("sortdir"));
}

}  // namespace

}  // namespace kelvora
