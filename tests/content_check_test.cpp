// The list is rewritten only from the entries that went into the sort: a sort result with the
// right number of lines but other entries is refused like a short one, and the reason says which.
// Nor is it rewritten when its backup does not hold its bytes, or is not the run's own, though the
// copy said it had made it.
#include <gtest/gtest.h>
#include <unistd.h>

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

/// A backup in place before the run that the copy leaves as it is (it could not replace it), and
/// why the run refuses it.
struct StaleBackup {
    const char* name;
    /// The backup's bytes from the list's.
    std::string (*bytes)(const std::string& list);
    /// Another user's file.
    bool foreign;
    std::string reason;
};

void PrintTo(const StaleBackup& c, std::ostream* out) {
    *out << c.name;
}

const std::string otherBytes = "does not hold the same bytes as dir.lst";

class BackupCheck : public ::testing::TestWithParam<StaleBackup> {};

TEST_P(BackupCheck, RefusesABackupThatIsNotTheListsAndLeavesTheListUntouched) {
    const StaleBackup& c = GetParam();
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    writeFile("dir.lst", original);
    const std::string backup = c.bytes(original);
    writeFile("dir-lst.old", backup);
    if (c.foreign) {
        ASSERT_EQ(::chown("dir-lst.old", 64001, 64001), 0);
    }

    ProgramRun run(fakeInterpreter(dir.path(), "copy*dir-lst.old*", "exit 0"));
    run.run("\rn\r");

    EXPECT_EQ(rowText(run.screen(), 23, 5, 24), " dont know the error");
    ASSERT_FALSE(run.program.diagnostics().empty()) << "nothing was refused";
    EXPECT_EQ(run.program.diagnostics().front(),
              "kelvora: error 75: Path/File access error: dir-lst.old: " + c.reason + "\n");
    EXPECT_EQ(readFile("dir-lst.old"), backup);
    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_FALSE(std::filesystem::exists("sortdir"));
}

// A backup counts only when it is the run's own file: another user's could be taken away or
// changed by her as soon as the list is rewritten, whatever it holds now. One that holds the
// list's bytes and more is no copy of it either.
INSTANTIATE_TEST_SUITE_P(
    Backups, BackupCheck,
    ::testing::Values(
        StaleBackup{"OfTheListsSizeWithOtherBytes",
                    [](const std::string& list) { return list.substr(0, list.size() - 1) + "!"; },
                    false, otherBytes},
        StaleBackup{"LongerWithTheListsBytesFirst",
                    [](const std::string& list) { return list + list.substr(0, 96); }, false,
                    otherBytes},
        StaleBackup{"AnotherUsersWithTheListsBytes", [](const std::string& list) { return list; },
                    true, "belongs to uid 64001, not to this run's user"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
