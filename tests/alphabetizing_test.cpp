/*
 * Each test writes a list file into a scratch directory, runs the whole program on scripted keys,
 * and then compares the files and the screen it left with values computed from the same records.
 * The scratch directory comes first in each test, since the relative names used afterwards are
 * resolved inside it. The cases follow the list through its backup, the export to sortdir and
 * sortdir2, the sort into sortdir3, the reordering into sortdir4 and the rebuild. The later ones
 * break one of these stages and check that the list kept its bytes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "testing/child_run.h"
#include "testing/list_fixtures.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

using ::testing::ElementsAreArray;

// The work line of a record holding nothing but zero bytes: 36 of sort text and 30 for each of the
// other two, 96 in all, the size of one list record.
const std::string zeroLine =
    expectedWorkLine(std::string(36, '\0'), std::string(30, '\0'), std::string(30, '\0'));

TEST(Alphabetizing, DefaultRunSortsTheListThroughEveryWorkFile) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    writeFile("dir.lst", joined(records));

    ProgramRun run;
    // The first Return leaves the name empty, which selects dir.lst; "n" and Return answer the
    // question about printing a new file.
    run.run("\rn\r");

    std::vector<std::string> exported;
    for (const std::string& r : records) {
        exported.push_back(expectedWorkLine(sortTextOf(r), firstTextOf(r), secondTextOf(r)));
    }
    // The first export reads one record beyond the last, so 49 records give 50 lines in sortdir,
    // while sortdir2 holds only the 49 real ones.
    std::vector<std::string> withPastEnd = exported;
    withPastEnd.push_back(zeroLine);
    EXPECT_THAT(workLines("sortdir"), ElementsAreArray(withPastEnd));
    EXPECT_THAT(workLines("sortdir2"), ElementsAreArray(exported));

    const std::vector<std::string> sorted = sortedRecords(records);
    std::vector<std::string> sortedLines;
    std::vector<std::string> reordered;
    // The sort text leads each line of sortdir3 because lines are compared from their start;
    // sortdir4 has the fields back in the order the list record stores them.
    for (const std::string& r : sorted) {
        sortedLines.push_back(expectedWorkLine(sortTextOf(r), firstTextOf(r), secondTextOf(r)));
        reordered.push_back(expectedWorkLine(firstTextOf(r), secondTextOf(r), sortTextOf(r)));
    }
    EXPECT_THAT(workLines("sortdir3"), ElementsAreArray(sortedLines));
    EXPECT_THAT(workLines("sortdir4"), ElementsAreArray(reordered));
    EXPECT_EQ(readFile("dir.lst"), joined(sorted));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
    EXPECT_EQ(run.program.entryCount(), 49);
    EXPECT_EQ(run.program.names().listFile, "dir.lst");
}

TEST(Alphabetizing, ScreenAfterTheRebuildShowsFrameEchoAndBackupSentence) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    writeFile("dir.lst", joined(records));

    ProgramRun run;
    run.run("\rn\r");
    const Screen& screen = run.screen();

    for (int row : {13, 24}) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(screen.cell(row, column).character, 205) << row << "," << column;
            EXPECT_EQ(screen.cell(row, column).attribute, 15) << row << "," << column;
        }
    }
    const std::vector<std::string> sorted = sortedRecords(records);
    // The nine rows show the last nine of the 49 sorted records: row 14 is index 40 and row 22 is
    // index 48. A different record count needs a different offset. Each row fills the width
    // exactly: 30 + 12 + 36 + 2 = 80.
    for (int row = 14; row <= 22; ++row) {
        const std::string& r = sorted[static_cast<std::size_t>(40 + row - 14)];
        EXPECT_EQ(rowText(screen, row, 1, 80),
                  firstTextOf(r) + std::string(12, ' ') + sortTextOf(r) + "  ")
            << "row " << row;
        EXPECT_EQ(screen.cell(row, 1).attribute, 11);
    }
    const std::string sentence =
        "Your dir.lst file has been backed up to a file named dir-lst.old.";
    EXPECT_EQ(rowText(screen, 23, 9, 73), sentence);
    // The sentence is 65 characters long, so its colour must cover columns 9 to 73 and stop there;
    // column 74 is checked below for the ordinary one.
    for (int column = 9; column <= 73; ++column) {
        EXPECT_EQ(screen.cell(23, column).attribute, 113) << column;
    }
    EXPECT_EQ(rowText(screen, 23, 74, 80), std::string(7, ' '));
    EXPECT_EQ(screen.cell(23, 74).attribute, 11);
    EXPECT_EQ(rowText(screen, 12, 1, 80), std::string(16, ' ') +
                                              "Do you want to print A new Directory (DIR) file? n" +
                                              std::string(14, ' '));
}

TEST(Alphabetizing, BlankEntryStopsTheSortAndLeavesTheRestInPlace) {
    ScratchDirectory dir;
    std::vector<std::string> records = mixedCaseRecords(60);
    // The empty sort text sits at index 29, so the 29 records before it are sorted, and this one
    // and the 30 after it must stay where they were.
    records[29] = record("left alone", "blank key", "");
    writeFile("dir.lst", joined(records));

    ProgramRun run;
    run.run("\rn\r");

    EXPECT_EQ(workLines("sortdir2").size(), 29u);
    EXPECT_EQ(run.program.entryCount(), 29);
    const std::vector<std::string> head(records.begin(), records.begin() + 29);
    const std::vector<std::string> tail(records.begin() + 29, records.end());
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(head)) + joined(tail));
}

TEST(Alphabetizing, PartialLastRecordIsExportedWithZeroBytesAndKept) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(3);
    // The last 58 bytes hold the whole first text and 28 of the 30 bytes of the second, but none
    // of the sort text. The record therefore reaches sortdir padded with zeros, yet is not counted
    // as an entry.
    const std::string file = records[0] + records[1] + records[2].substr(0, 58);
    writeFile("dir.lst", file);

    ProgramRun run;
    run.run("\rn\r");

    const std::vector<std::string> lines = workLines("sortdir");
    // Three lines, not four: the partial record is itself the read that meets the end, so no
    // all-zero line follows it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], expectedWorkLine(std::string(36, '\0'), firstTextOf(records[2]),
                                         records[2].substr(30, 28) + std::string(2, '\0')));
    EXPECT_EQ(run.program.entryCount(), 2);
    EXPECT_EQ(readFile("dir.lst"),
              joined(sortedRecords({records[0], records[1]})) + records[2].substr(0, 58));
}

TEST(Alphabetizing, LineEndsInsideFieldsAreSortedAsSpacesWithNoFieldShifted) {
    ScratchDirectory dir;
    std::vector<std::string> records = mixedCaseRecords(30);
    // Every third record gets line ends in all three fields, which start at bytes 0, 30 and 60.
    // Bytes 29 and 95 are the last of their fields, where a dropped or added character would shift
    // what follows.
    for (std::size_t i = 0; i < records.size(); i += 3) {
        std::string& r = records[i];
        r[2] = '\n';
        r[29] = '\r';
        r[31] = '\r';
        r[32] = '\n';
        r[61] = '\n';
        r[95] = '\r';
    }
    writeFile("dir.lst", joined(records));

    ProgramRun run;
    run.run("\rn\r");

    // The rebuilt list carries spaces where the line ends were and is ordered by that text,
    // whereas the backup keeps the original bytes.
    std::vector<std::string> asWritten = records;
    for (std::string& r : asWritten)
        std::replace_if(
            r.begin(), r.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    // A line end that survived into the work files would split a line and raise this count.
    EXPECT_EQ(workLines("sortdir3").size(), records.size());
    EXPECT_EQ(run.program.entryCount(), 30);
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(asWritten)));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
}

TEST(Alphabetizing, UpperCaseNameSortsTheLowerCaseFile) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(12);
    writeFile("dir.lst", joined(records));

    ProgramRun run;
    run.run("DIR\rn\r");

    EXPECT_EQ(run.program.names().listFile, "DIR.lst");
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile("DIR-lst.old"), joined(records));
    // The typed name found dir.lst despite its case, so the rebuild must not leave a second list
    // beside it; only the backup takes the typed case.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "DIR.lst"));
}

TEST(Alphabetizing, LongerNameIsBackedUpUnderTheInterpretersShortName) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(12);
    writeFile("Letters.lst", joined(records));

    ProgramRun run;
    run.run("Letters\rn\r");

    EXPECT_EQ(readFile("Letters.lst"), joined(sortedRecords(records)));
    // The base name Letters-lst has 11 characters and is cut to its first eight, Letters-.
    EXPECT_EQ(readFile("Letters-.old"), joined(records));
    // The screen still gives the uncut name. With the sentence starting in column 9, its 16
    // characters would run from column 66 to 81, one too many, so they move whole to row 24.
    EXPECT_EQ(rowText(run.screen(), 24, 1, 16), "Letters-lst.old.");
}

// An empty or missing list file sorts nothing: the reorder stage's first read finds no data and
// the run goes back to the title screen, drawn over the status frame and the message.
class EmptyList : public ::testing::TestWithParam<bool> {};

TEST_P(EmptyList, GoesBackToTheTitleScreen) {
    ScratchDirectory dir;
    if (GetParam())
        writeFile("dir.lst", "");

    ProgramRun run;
    // Return accepts the default name; the break keys then end the run at the title screen, which
    // would otherwise wait for another name.
    run.run("\r\x03x");

    EXPECT_TRUE(run.program.endedByBreak());
    EXPECT_EQ(readFile("dir.lst"), "");
    // Even without a single record the export writes its one line for the read past the end.
    EXPECT_EQ(workLines("sortdir"), std::vector<std::string>{zeroLine});
    EXPECT_EQ(readFile("sortdir2"), "");
    const Screen& screen = run.screen();
    const std::string message = "* * * ERROR  - File not found - check file name";
    EXPECT_EQ(rowText(screen, 23, 15, 14 + static_cast<int>(message.size())), message);
    EXPECT_EQ(screen.cell(23, 15).attribute, 11);
    EXPECT_EQ(rowText(screen, 4, 35, 41), "KELVORA");
    EXPECT_EQ(screen.cell(13, 1).character, 205);
    EXPECT_EQ(screen.cell(24, 80).character, 205);
}

INSTANTIATE_TEST_SUITE_P(EmptyOrMissing, EmptyList, ::testing::Bool());

TEST(Alphabetizing, RedirectionMarkInTheNameIsRefusedBeforeAnyCommandRuns) {
    ScratchDirectory dir;
    writeFile("dir.lst", joined(mixedCaseRecords(5)));

    ProgramRun run;
    run.run("a>b\rn\r");

    EXPECT_EQ(rowText(run.screen(), 23, 10, 38), "* * Error - invalid file name");
    // The exact listing also rules out a file called b, which a command line containing this name
    // would have created.
    EXPECT_THAT(filesIn(dir.path()), ElementsAreArray({"dir", "dir.lst"}));
}

/// Bounds for a run whose files may grow to 4000 bytes at most, so that a write beyond it fails
/// as on a full disk.
constexpr ChildBounds fullDiskAt4000{.seconds = 60, .fileLimit = 4000};

TEST(Alphabetizing, BackupThatCannotBeWrittenLeavesTheListUntouched) {
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    writeFile("dir.lst", original);

    // The list is 49 * 96 = 4704 bytes, over the 4000 allowed, so its copy cannot be completed.
    // The limit holds only in the child process.
    EXPECT_TRUE(runProgramInChild("\rn\r", {}, fullDiskAt4000).ended);

    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_FALSE(std::filesystem::exists("dir-lst.old"));
    EXPECT_FALSE(std::filesystem::exists("sortdir"));
}

TEST(Alphabetizing, StaleBackupFromAnEarlierRunDoesNotCount) {
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    const std::string stale = joined(mixedCaseRecords(3));
    writeFile("dir.lst", original);
    writeFile("dir-lst.old", stale);

    EXPECT_TRUE(runProgramInChild("\rn\r", {}, fullDiskAt4000).ended);

    EXPECT_EQ(readFile("dir.lst"), original);
    // The old backup of three records survives unchanged, and its mere presence must not let the
    // run go on to the export.
    EXPECT_EQ(readFile("dir-lst.old"), stale);
    EXPECT_FALSE(std::filesystem::exists("sortdir"));
}

TEST(Alphabetizing, SortKilledHalfWayLeavesTheListUntouched) {
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    writeFile("dir.lst", original);
    // Stands in for the interpreter, whose second argument is the command text. For a sort it
    // writes the last 10 lines of sortdir2 as the result and kills itself; any other command, the
    // backup copy included, goes on to the real interpreter.
    writeFile("half-sort",
              "#!/bin/sh\ncase \"$2\" in sort*) tail -n 10 sortdir2 > sortdir3; "
              "kill -KILL $$ ;; esac\nexec " +
                  interpreterProgramPath() + " \"$@\"\n");
    std::filesystem::permissions("half-sort", std::filesystem::perms::owner_all);

    ProgramRun run((dir.path() / "half-sort").string());
    run.run("\r\x03x");

    // Ten lines show that the script did step in, so the checks below are about a short result and
    // not about a sort that never started.
    EXPECT_EQ(workLines("sortdir3").size(), 10u);
    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_EQ(readFile("dir-lst.old"), original);
    EXPECT_EQ(rowText(run.screen(), 23, 15, 61), "* * * ERROR  - File not found - check file name");
}

}  // namespace

}  // namespace kelvora
