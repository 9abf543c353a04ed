#include <gtest/gtest.h>

#include <cstring>

#include "console/input_line.h"
#include "testing/list_fixtures.h"
#include "testing/run_support.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

ListEntry entryOf(const std::string& bytes) {
    ListEntry entry;
    std::memcpy(&entry, bytes.data(), sizeof entry);
    return entry;
}

// Lines and records still in their channels' blocks reach the interpreter: the program writes
// the open files out before it starts a command, and the channels go on as before.
TEST(BufferedFiles, CommandsSeeEveryByteWrittenSoFar) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(30);
    ProgramRun run;
    run.channels.openOutputFile(ResolvedName::program("sortdir2"), 4);
    run.channels.openRecordFile(ResolvedName::program("dir.lst"), 1);
    for (std::size_t n = 0; n + 1 < records.size(); ++n) {
        const ListEntry entry = entryOf(records[n]);
        run.channels.writeFields(4, entry.sortText, entry.firstText, entry.secondText);
        run.channels.writeRecord(1, static_cast<long long>(n) + 1, entry);
    }
    ASSERT_EQ(readFile("sortdir2"), "") << "the lines are still buffered";
    ASSERT_EQ(readFile("dir.lst"), "") << "the records are still pending";

    run.shell.runCommand("sort < sortdir2 >sortdir3");
    run.shell.runCommand("copy dir.lst dir-lst.old >nul");

    const std::vector<std::string> written(records.begin(), records.end() - 1);
    std::vector<std::string> sortedLines;
    for (const std::string& r : sortedRecords(written))
        sortedLines.push_back(expectedWorkLine(sortTextOf(r), firstTextOf(r), secondTextOf(r)));
    EXPECT_EQ(workLines("sortdir3"), sortedLines);
    EXPECT_EQ(readFile("dir-lst.old"), joined(written));

    const ListEntry last = entryOf(records.back());
    run.channels.writeFields(4, last.sortText, last.firstText, last.secondText);
    run.channels.writeRecord(1, static_cast<long long>(records.size()), last);
    run.channels.closeAll();
    EXPECT_EQ(workLines("sortdir2").size(), records.size());
    EXPECT_EQ(readFile("dir.lst"), joined(records));
}

// The break keys end the program with every file closed, and so with every block written out.
TEST(BufferedFiles, TheBreakKeysWriteOutWhatIsPending) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(5);
    ProgramRun run;
    run.channels.openOutputFile(ResolvedName::program("sortdir"), 2);
    run.channels.openRecordFile(ResolvedName::program("dir.lst"), 1);
    for (std::size_t n = 0; n < records.size(); ++n) {
        const ListEntry entry = entryOf(records[n]);
        run.channels.writeFields(2, entry.sortText, entry.firstText, entry.secondText);
        run.channels.writeRecord(1, static_cast<long long>(n) + 1, entry);
    }
    ASSERT_EQ(readFile("sortdir"), "");
    ASSERT_EQ(readFile("dir.lst"), "");

    // What the program does when the break keys end an answer.
    run.script.type("\x03x");
    EXPECT_THROW(inputLine(run.console, "Name", false), BreakKeys);
    run.channels.closeAllQuietly();

    EXPECT_EQ(workLines("sortdir").size(), records.size());
    EXPECT_EQ(readFile("dir.lst"), joined(records));
}

// The list lives on a file system with no room left; the rebuild has to grow it, since its last
// record is partial and yet sorted, and the disk is found full when the block of sorted records
// goes out at the rebuild's close. Nothing of the block reaches the list.
TEST(BufferedFiles, FullDiskWhenTheRebuildWritesItsBlockKeepsListAndBackup) {
    ScratchDirectory dir;
    std::filesystem::create_directory("small");
    // 42 whole records and 64 bytes of a 43rd, its sort text begun: exactly one page.
    const std::string list = joined(mixedCaseRecords(43)).substr(0, 42 * 96 + 64);
    const std::vector<int> codes = codesInChild([&]() -> std::vector<int> {
        // Three pages: the list, the backup the copy writes, and a filler.
        if (!privateMounts() || mount("tmpfs", "small", "tmpfs", 0, "size=12k") != 0)
            return {childSetupRefused};
        writeFile("small/dir.lst", list);
        writeFile("small/filler", std::string(4096, 'f'));
        ProgramRun run;
        run.run("small\\dir\r");
        const std::string row23 = rowText(run.screen(), 23, 1, 80);
        return {workLines("sortdir4").size() == 43,
                rowText(run.screen(), 23, 5, 24) == " dont know the error",
                row23.find("backed up") == std::string::npos, readFile("small/dir.lst") == list,
                readFile("small/dir-lst.old") == list};
    });
    if (setupRefused(codes))
        GTEST_SKIP() << "needs root: mount namespaces";
    // Sorted, then the failure shown instead of the backup sentence; list and backup intact.
    EXPECT_EQ(codes, (std::vector<int>{true, true, true, true, true}));
}

}  // namespace

}  // namespace kelvora
