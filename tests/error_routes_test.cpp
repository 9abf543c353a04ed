/*
 * Runs the whole program on typed keys with something wrong in its way, such as a bad name, a
 * missing interpreter or a full disk, and checks the message on row 23 and the files left behind.
 * Each test creates its scratch directory first, because the files are then written and read by
 * relative names. Most runs take place in the test process; the one with a file size limit uses a
 * child.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "testing/child_run.h"
#include "testing/list_fixtures.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

/// Whatever route a run takes, the list file holds its old bytes or its sorted records, and a
/// backup that exists holds the old bytes.
void expectNoRecordLost(const std::vector<std::string>& records) {
    // No state in between is accepted: a list partly written or with a record missing matches
    // neither text. The backup may be absent, but if present it must be complete.
    const std::string now = readFile("dir.lst");
    EXPECT_TRUE(now == joined(records) || now == joined(sortedRecords(records)));
    if (std::filesystem::exists("dir-lst.old")) {
        EXPECT_EQ(readFile("dir-lst.old"), joined(records));
    }
}

// The column is where the message starts on row 23, and the attribute is that of its first cell.
struct Route {
    std::string name;
    std::string keys;
    int column;
    std::string message;
    int attribute;
};

// PrintToString shows the carriage returns in the keys as escapes instead of sending them to the
// log.
void PrintTo(const Route& c, std::ostream* out) {
    *out << c.name << ": keys " << ::testing::PrintToString(c.keys);
}

class TrapRoute : public ::testing::TestWithParam<Route> {};

// Each route ends the run (a question answered "n", the trap's end, or the bounded repetition)
// with the message on row 23 in the colours current at the failure.
TEST_P(TrapRoute, ShowsItsMessageAndLosesNoRecord) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(20);
    writeFile("dir.lst", joined(records));

    ProgramRun run;
    run.run(GetParam().keys);

    const Screen& screen = run.screen();
    // The last column is inclusive: 29 characters from column 10 end at 38.
    const int last = GetParam().column + static_cast<int>(GetParam().message.size()) - 1;
    EXPECT_EQ(rowText(screen, 23, GetParam().column, last), GetParam().message);
    EXPECT_EQ(screen.cell(23, GetParam().column).attribute, GetParam().attribute);
    expectNoRecordLost(records);
}

const std::string invalidName = "* * Error - invalid file name";
const std::string notFound = "* * ERROR * * File or pathname not found";
const std::string unknown = " dont know the error";

// The two invalid names go on to the listing question and so need an "n" as well; the other two
// end at the failure and are given no further keys.
INSTANTIATE_TEST_SUITE_P(
    Routes, TrapRoute,
    ::testing::Values(Route{"ExtensionTyped", "dir.lst\rn\r", 10, invalidName, 15},
                      Route{"NineLetters", "directory\rn\r", 10, invalidName, 15},
                      Route{"MissingDirectory", "nodir/list\r", 10, notFound, 15},
                      Route{"NameTooLongForTheCommand", std::string(51, 'a') + "\r", 5, unknown,
                            11}),
    [](const auto& info) { return info.param.name; });

TEST(TrapRoute, InvalidNameContinuesAtTheListingQuestion) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(30);
    writeFile("dir.lst", joined(records));

    ProgramRun run;
    run.run("dir.lst\ry\r");

    EXPECT_EQ(readFile("dir.lst"), joined(records));
    // No backup and no sort files: after the invalid name the run skipped those steps and went
    // straight to the listing.
    EXPECT_THAT(filesIn(dir.path()), ::testing::ElementsAre("dir", "dir.lst"));
    EXPECT_EQ(rowText(run.screen(), 23, 1, 72),
              "  Your Dir new dir file has been printed - the old backed up as dir.old ");
    EXPECT_EQ(crlfLines(readFile("dir")).size(), 8u);
}

TEST(TrapRoute, MissingDirectoryEndsAtOnceWithTheCursorBelowTheMessage) {
    ScratchDirectory dir;
    ProgramRun run;
    run.run("nodir\\list\rkeys nobody reads");

    EXPECT_EQ(run.screen().cursorRow(), 24);
    EXPECT_EQ(run.screen().cursorColumn(), 1);
    // The name of ten characters and its Enter make 11; the keys after them were never taken.
    EXPECT_EQ(run.program.progress().keysTyped, 11u);
    EXPECT_FALSE(run.program.endedByBreak());
}

TEST(TrapRoute, MissingInterpreterTakesTheCommonBranchAndEnds) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(20);
    writeFile("dir.lst", joined(records));

    ProgramRun run(dir.path().string() + "/no-such-interpreter");
    run.run("\r");

    EXPECT_EQ(rowText(run.screen(), 23, 5, 24), unknown);
    EXPECT_EQ(readFile("dir.lst"), joined(records));
    // The failure came before the sort input was written, so the list was never at risk of being
    // replaced.
    EXPECT_FALSE(std::filesystem::exists("sortdir"));
}

TEST(TrapRoute, FailedBackUpCopyStaysSilentBehindItsRedirection) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(20);
    writeFile("dir.lst", joined(records));
    // A folder under the backup's name makes the copy fail while the list itself stays readable.
    std::filesystem::create_directory("dir-lst.old");

    ProgramRun run;
    run.run("\rn\r");

    // The copy refused to write onto the folder; its message went to nul, as the line says.
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(rowText(run.screen(), row, 1, 80).find("directory"), std::string::npos)
            << row << ": " << rowText(run.screen(), row, 1, 80);
        EXPECT_EQ(rowText(run.screen(), row, 1, 80).find("COPY"), std::string::npos) << row;
    }
    // The silent copy failure is still noticed by the later check, which ends the run before the
    // list is changed.
    EXPECT_EQ(rowText(run.screen(), 23, 5, 24), unknown) << "the backup check refused the list";
    EXPECT_EQ(readFile("dir.lst"), joined(records));
}

TEST(TrapRoute, InputThatRunsOutEndsAfterTheSecondTitleScreen) {
    ScratchDirectory dir;
    ProgramRun run;
    run.run("");
    EXPECT_EQ(rowText(run.screen(), 23, 15, 61), "* * * ERROR  - File not found - check file name");
    // The input was empty from the start, so the run had to end by itself and not wait for a key.
    EXPECT_EQ(run.program.progress().keysTyped, 0u);
}

TEST(TrapRoute, MessageOverTheBackupSentenceLeavesItsEndVisible) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(20);
    writeFile("dir.lst", joined(records));

    // The listing question finds the input run out: the message goes over the sentence.
    ProgramRun run;
    run.run("\r");

    const std::string sentence =
        "Your dir.lst file has been backed up to a file named dir-lst.old.";
    const std::string message = "* * * ERROR  - File not found - check file name";
    // The 65-character sentence fills columns 9 to 73 and the 47-character message covers 15 to
    // 61. What survives is the first six characters and, from offset 62 - 9 = 53, the last twelve.
    EXPECT_EQ(rowText(run.screen(), 23, 9, 14), sentence.substr(0, 6));
    EXPECT_EQ(rowText(run.screen(), 23, 15, 61), message);
    EXPECT_EQ(rowText(run.screen(), 23, 62, 73), sentence.substr(62 - 9));
    // Column 70 lies in the surviving tail, which keeps the sentence's own attribute: 113 is 7 *
    // 16 + 1, colour 1 on 7.
    EXPECT_EQ(run.screen().cell(23, 70).attribute, 113);
    // The sort had already finished when the input ran out, so the list holds the sorted records.
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records)));
}

TEST(TrapRoute, DiskFullWhileExportingKeepsListAndBackup) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    writeFile("dir.lst", joined(records));

    // The limit applies to a whole process, so the run gets its own child. The backup fits under
    // 5000 bytes but the export does not, which makes the write fail after the backup is complete
    // and before the list is replaced.
    const ChildRun run = runProgramInChild("\r", {}, {.seconds = 60, .fileLimit = 5000});
    ASSERT_TRUE(run.ended);
    // The row is a string counted from 0, so offset 4 is column 5, where this message starts in
    // the other tests too.
    EXPECT_EQ(run.row23.substr(4, 20), unknown) << "message shown";
    EXPECT_LE(readFile("sortdir").size(), 5000u);
    EXPECT_EQ(readFile("dir.lst"), joined(records));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
}

}  // namespace

}  // namespace kelvora
