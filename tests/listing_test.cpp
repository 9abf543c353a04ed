/*
 * Checks the stage that prints dir.lst as a boxed two-column text file named dir and keeps the
 * earlier listing as dir.old. A test sets up the fixed-name files in a scratch directory, scripts
 * the typed answers, runs the stage and then inspects the files, the screen or the raised failure.
 * In the listing, line n shows record n on the left and record n + 25 on the right, which is where
 * the expected numbers and line counts come from. The access tests at the end run the whole
 * program instead, because they need another list sorted before the listing is made.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/progress.h"
#include "core/stage_events.h"
#include "files/list_entry.h"
#include "listing/listing_files.h"
#include "listing/listing_stage.h"
#include "listing/listing_writer.h"
#include "testing/fake_interpreter.h"
#include "testing/list_fixtures.h"
#include "testing/run_support.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

/// Records whose sortText reads "Entry n" (n from 1), so each listing line shows which records it
/// pairs.
std::string numberedList(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) {
        bytes += record("first " + std::to_string(n), "second", "Entry " + std::to_string(n));
    }
    return bytes;
}

/// Runs the listing stage alone on the current directory with `keys`.
struct ListingRun : ProgramRun {
    using ProgramRun::ProgramRun;
    // The keys are scripted before the stage starts, since it asks its question at once. Progress
    // is local, so linesWritten counts this call alone. If the stage throws, both result fields
    // keep their previous values, 0 on a fresh run.
    void runStage(std::string_view keys) {
        script.type(keys);
        Progress progress;
        StageEvents unwatched;
        ListingWriter writer(console, channels, progress, unwatched);
        runListingStage(console, channels, shell, ListingFiles::resolve(), writer);
        // The tests read dir back from disk right after this call, so the channels are closed here
        // first.
        channels.closeAll();
        linesWritten = progress.listingLinesWritten;
        lastRecord = writer.lineRecord();
    }
    std::uint64_t linesWritten = 0;
    std::uint64_t lastRecord = 0;
};

// An empty listing passes, because answer n leaves one. A missing final CR LF is reported without
// stopping the test.
std::vector<std::string> listingLines(const std::string& bytes) {
    EXPECT_TRUE(bytes.empty() || bytes.ends_with("\r\n")) << "every line ends with CR LF";
    return crlfLines(bytes);
}

void expectGolden(const std::string& bytes, const std::string& name) {
    const std::string path = std::string(KELVORA_SOURCE_DIR "/tests/golden/") + name;
    // With the variable set, the file is rewritten first and the comparison below then reads back
    // the same bytes, so such a run records output instead of checking it.
    if (std::getenv("KELVORA_UPDATE_GOLDEN") != nullptr)
        writeFile(path, bytes);
    EXPECT_EQ(bytes, readFile(path)) << "golden file " << name;
}

struct ListingCase {
    std::string name;
    std::string list;
    // Printing ends with the first line whose right-hand record lies past the list, so the count
    // is the larger of 1 and records - 24: 49 records give 25 lines, 50 give 26, 10 give 1. The
    // two border lines are not included.
    std::size_t entryLines;
    bool regularLayout;  ///< every left text 30 printable bytes: the right number at offset 42
};

// GoogleTest finds this overload by argument-dependent lookup and shows the name and record count
// in place of a dump of the object's bytes.
void PrintTo(const ListingCase& c, std::ostream* out) {
    *out << c.name << " from " << c.list.size() / sizeof(ListEntry) << " records";
}

class ListingFile : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListingFile, MatchesItsGoldenFileAndTheBoxLayout) {
    ScratchDirectory dir;
    writeFile("dir.lst", GetParam().list);
    ListingRun run;
    run.runStage("y\r");

    const std::string bytes = readFile("dir");
    expectGolden(bytes, GetParam().name);
    const std::vector<std::string> lines = listingLines(bytes);
    ASSERT_EQ(lines.size(), GetParam().entryLines + 2);
    EXPECT_EQ(run.linesWritten, GetParam().entryLines);
    // The last line starts with record n, the n of the line.
    EXPECT_EQ(run.lastRecord, GetParam().entryLines);
    EXPECT_EQ(lines.front(), "\xC9" + std::string(78, '\xCD') + "\xBB");
    EXPECT_EQ(lines.back(), "\xC8" + std::string(78, '\xCD') + "\xBC");
    // Index 0 is the top border, so i is also the number of the left-hand record; the bound leaves
    // out the bottom border.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Fatal, because the substr calls below need a line that reaches offset 42 and has three
        // bytes at its end.
        ASSERT_GE(line.size(), 80u);
        EXPECT_EQ(line.front(), '\xBA');
        EXPECT_EQ(line.back(), '\xBA');
        EXPECT_EQ(line.substr(line.size() - 3, 2), "  ");
        const std::string right = " " + std::to_string(i + 25) + " ";
        if (GetParam().regularLayout) {
            EXPECT_EQ(line.substr(42, right.size()), right) << "line " << i;
            // Only a three-digit right number widens the line: i = 74 prints 99 in 80 bytes, i =
            // 75 prints 100 in 81.
            EXPECT_EQ(line.size(), i + 25 >= 100 ? 81u : 80u) << "line " << i;
        }
    }
}

// Overwrites three bytes inside the list without changing its length, so it still holds 30 records
// and gives 30 - 24 = 6 lines.
std::string withControlBytes() {
    std::string list = numberedList(30);
    list.replace(60, 3, "\x01\x02\x03");
    return list;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ListingFile,
    ::testing::Values(ListingCase{"listing_49.bin", numberedList(49), 25, true},
                      ListingCase{"listing_50.bin", numberedList(50), 26, true},
                      ListingCase{"listing_100.bin", numberedList(100), 76, true},
                      ListingCase{"listing_125.bin", numberedList(125), 101, true},
                      ListingCase{"listing_10.bin", numberedList(10), 1, true},
                      ListingCase{"listing_0.bin", "", 1, false},
                      ListingCase{"listing_control_bytes.bin", withControlBytes(), 6, false}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter name, so the
        // suffix from the dot on is cut off.
        std::string name = info.param.name.substr(0, info.param.name.find('.'));
        return name;
    });

TEST(ListingFile, FortyNineRecordsEndWithTheEmptyFiftiethSlot) {
    ScratchDirectory dir;
    writeFile("dir.lst", numberedList(49));
    ListingRun run;
    run.runStage("y\r");
    const std::vector<std::string> lines = listingLines(readFile("dir"));
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[25], "\xBA 25  " + padded("Entry 25", 30) + std::string(6, ' ') + " 50 " + " " +
                             std::string(30, '\0') + "  \xBA");
    EXPECT_EQ(lines[1], "\xBA 1  " + padded("Entry 1", 30) + std::string(7, ' ') + " 26 " + " " +
                            padded("Entry 26", 30) + "  \xBA");
}

TEST(ListingFile, ThreeDigitLeftNumberTakesAZoneSpace) {
    ScratchDirectory dir;
    writeFile("dir.lst", numberedList(125));
    ListingRun run;
    run.runStage("y\r");
    const std::vector<std::string> lines = listingLines(readFile("dir"));
    ASSERT_EQ(lines.size(), 103u);
    // The number zone is five characters wide: 25 is followed by two spaces, 100 by one. The left
    // text therefore starts at offset 6 in both cases and the right number stays at 42.
    EXPECT_EQ(lines[100].substr(0, 6), "\xBA 100 ");
    EXPECT_EQ(lines[100].substr(42, 5), " 125 ");
    EXPECT_EQ(lines[75].substr(42, 5), " 100 ");
    EXPECT_EQ(lines[74].substr(42, 4), " 99 ");
}

TEST(ListingFile, EmptyListShiftsTheRightNumberByTheUncountedZeroBytes) {
    ScratchDirectory dir;
    writeFile("dir.lst", "");
    ListingRun run;
    run.runStage("y\r");
    const std::vector<std::string> lines = listingLines(readFile("dir"));
    ASSERT_EQ(lines.size(), 3u);
    // Nine spaces follow the left text where a printable one gets seven, so 26 starts at offset 5
    // + 30 + 9 = 44 instead of 42.
    EXPECT_EQ(lines[1], "\xBA 1  " + std::string(30, '\0') + std::string(9, ' ') + " 26  " +
                            std::string(30, '\0') + "  \xBA");
}

TEST(ListingStage, EchoesEachLineAndEndsWithTheClosingMessageInLightRed) {
    ScratchDirectory dir;
    writeFile("dir.lst", numberedList(49));
    ListingRun run;
    run.runStage("y\r");
    const Screen& screen = run.screen();
    const std::string message =
        "  Your Dir new dir file has been printed - the old backed up as dir.old ";
    ASSERT_EQ(message.size(), 72u);
    EXPECT_EQ(rowText(screen, 23, 1, 72), message);
    for (int column = 1; column <= 72; ++column) {
        EXPECT_EQ(screen.cell(23, column).attribute, 12) << column;
    }
    // The last echo lines stand in the text window: number, space, left text, number, right text.
    EXPECT_EQ(rowText(screen, 22, 1, 70),
              " 25  " + padded("Entry 25", 30) + " 50  " + std::string(30, '\0'));
    // 205 is 0xCD, the bar of the file's borders. It still stands on row 13 after 25 echoed lines,
    // so the echo has not written over it.
    EXPECT_EQ(screen.cell(13, 40).character, 205);
}

TEST(ListingStage, AsksAgainUntilTheAnswerIsExactlyYOrN) {
    ScratchDirectory dir;
    writeFile("dir.lst", numberedList(3));
    writeFile("dir", "the old listing\r\n");
    ListingRun run;
    // Y, yes, an empty answer and N are each refused and asked again, while y with a space on
    // either side is accepted.
    run.runStage("Y\ryes\r\rN\r y \r");

    // All 13 scripted keys, carriage returns included, must have been used; a smaller count would
    // mean that an earlier answer was accepted.
    EXPECT_EQ(run.program.progress().keysTyped, 13u);
    EXPECT_EQ(listingLines(readFile("dir")).size(), 3u);
    EXPECT_EQ(readFile("dir.old"), "the old listing\r\n");
}

TEST(ListingStage, AnswerNLeavesTheListingEmptyAndTheOldOneInDirOld) {
    ScratchDirectory dir;
    writeFile("dir.lst", numberedList(3));
    writeFile("dir", "the old listing\r\n");
    ListingRun run;
    run.runStage("n\r");

    EXPECT_EQ(readFile("dir"), "");
    EXPECT_EQ(readFile("dir.old"), "the old listing\r\n");
    EXPECT_EQ(rowText(run.screen(), 12, 17, 66),
              "Do you want to print A new Directory (DIR) file? n");
}

// The old listing goes only once dir.old is its copy, made by this run: a copy that did not
// happen, or a dir.old of another user's, leaves dir as it is, and the stage says why.
TEST(ListingStage, LeavesTheOldListingWhereDirOldIsNotItsCopy) {
    // Both commands exit with 0, so the exit status cannot reveal the problem and the stage has to
    // look at dir.old itself. The first copies nothing and leaves the older text there; the second
    // copies the right bytes but gives the file to another uid, which normally takes root rights.
    const struct {
        const char* copy;
        const char* reason;
    } cases[] = {
        {"exit 0", "does not hold the same bytes as dir"},
        {"cp dir dir.old && chown 64001 dir.old; exit 0",
         "belongs to uid 64001, not to this run's user"},
    };
    for (const auto& c : cases) {
        ScratchDirectory dir;
        writeFile("dir.lst", numberedList(3));
        writeFile("dir", "the old listing\r\n");
        writeFile("dir.old", "an older listing\r\n");
        ListingRun run(fakeInterpreter(dir.path(), "copy*dir.old*", c.copy));

        const std::optional<Failure> failure = failureOf([&] { run.runStage("y\r"); });

        ASSERT_TRUE(failure) << c.copy;
        EXPECT_EQ(failure->code(), ErrorCode::PathFileAccessError) << c.copy;
        EXPECT_EQ(failure->fileName(), "dir.old") << c.copy;
        EXPECT_EQ(failure->reason(), c.reason) << c.copy;
        EXPECT_EQ(readFile("dir"), "the old listing\r\n") << c.copy;
    }
}

struct ListingAccessCase {
    const char* name;
    /// The list sorted in the run, `abc.lst`, and `dir.lst`, which the listings show.
    mode_t sortedList;
    // The mode that dir and dir.old are both expected to end up with.
    mode_t dirList;
    /// The listing of an earlier run, which becomes dir.old.
    mode_t earlierListing;
    mode_t listings;
};

void PrintTo(const ListingAccessCase& c, std::ostream* os) {
    *os << c.name;
}

class ListingAccess : public ::testing::TestWithParam<ListingAccessCase> {};

TEST_P(ListingAccess, FollowsDirLstWhateverListWasSorted) {
    const ListingAccessCase& c = GetParam();
    ScratchDirectory dir;
    writeFile("abc.lst", joined(mixedCaseRecords(5)));
    writeFile("dir.lst", numberedList(3));
    writeFile("dir", "the old listing\r\n");
    ASSERT_EQ(::chmod("abc.lst", c.sortedList), 0);
    ASSERT_EQ(::chmod("dir.lst", c.dirList), 0);
    ASSERT_EQ(::chmod("dir", c.earlierListing), 0);
    // A fixed mask keeps the result independent of the caller's environment. It comes after the
    // chmod calls, which ignore the mask, and is put back once the program has run.
    const mode_t mask = ::umask(022);
    ProgramRun run;
    run.run("abc\ry\r");
    ::umask(mask);

    EXPECT_EQ(run.program.diagnostics(), std::vector<std::string>{});
    for (const char* listing : {"dir", "dir.old"}) {
        struct stat status {};
        ASSERT_EQ(::stat(listing, &status), 0) << listing;
        EXPECT_EQ(status.st_mode & 0777, c.listings)
            << listing << " is mode " << std::oct << (status.st_mode & 0777);
    }
}

// In the first case dir was 0666 and the sorted list 0644, yet both listings must be 0600 like
// dir.lst. The second turns it round: a 0600 sorted list must not narrow the listings below 0644.
INSTANTIATE_TEST_SUITE_P(Modes, ListingAccess,
                         ::testing::Values(ListingAccessCase{"PrivateDirLstWhileAnOpenListIsSorted",
                                                             0644, 0600, 0666, 0600},
                                           ListingAccessCase{"OpenDirLstWhileAPrivateListIsSorted",
                                                             0600, 0644, 0644, 0644}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
