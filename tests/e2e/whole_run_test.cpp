// A whole run in the real terminal over the example list: title screen, the stages, the listing
// question answered "y", the closing message; then every file the run leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/reference_order.h"
#include "testing/run_support.h"
#include "testing/scratch_directory.h"
#include "tests/e2e/terminal_session.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;
using Colours = EmulatedTerminal::Colours;

std::size_t lineCount(const std::string& bytes) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

/// A record's line in the sort's input: its sort text first.
std::string sortLine(const std::string& record) {
    return expectedWorkLine(record.substr(60, 36), record.substr(0, 30), record.substr(30, 30));
}

std::vector<std::string> recordsOf(const std::string& bytes) {
    std::vector<std::string> records;
    for (std::size_t at = 0; at + 96 <= bytes.size(); at += 96)
        records.push_back(bytes.substr(at, 96));
    return records;
}

class WholeRun : public testing::Test {
  protected:
    void SetUp() override { fs::copy_file(exampleListPath(), directory_ / "dir.lst"); }
    ScratchDirectory scratch_;
    const fs::path& directory_ = scratch_.path();
};

// The terminal has a row more than the screen, so that the final screen stays where the program
// drew it when the cursor goes below it at the end.
TEST_F(WholeRun, SortsTheExampleListAndWritesTheListing) {
    std::vector<std::string> environment = terminalEnvironment();
    environment.push_back("COMSPEC=" + interpreterProgramPath());
    TerminalSession session({{programPath()}, directory_.string(), environment, 26, 80});
    ASSERT_TRUE(session.waitForText("(C/R for dir)")) << session.screen().text();
    session.type("\r");
    ASSERT_TRUE(session.waitForText("Do you want to print A new Directory (DIR) file?"))
        << session.screen().text();
    session.type("y\r");
    ASSERT_TRUE(session.waitForExit()) << session.screen().text();
    ASSERT_TRUE(WIFEXITED(session.status()));
    EXPECT_EQ(WEXITSTATUS(session.status()), 0);

    const EmulatedTerminal& screen = session.screen();
    EXPECT_EQ(session.text(10, 68, 3), "dir");
    EXPECT_EQ(session.text(12, 17, 50), "Do you want to print A new Directory (DIR) file? y");
    for (int row : {13, 24}) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(screen.glyph(row, column), U'\u2550') << row << "," << column;
            EXPECT_EQ(screen.colours(row, column), (Colours{15, 0, false})) << row << "," << column;
        }
    }
    const std::string message =
        "  Your Dir new dir file has been printed - the old backed up as dir.old ";
    EXPECT_EQ(session.text(23, 1, 72), message);
    for (int column = 1; column <= 72; ++column) {
        EXPECT_EQ(screen.colours(23, column), (Colours{12, 0, false})) << column;
    }
    // The listing's last echo line: record 25 on the left, the empty slot 50 on the right.
    EXPECT_EQ(session.text(22, 1, 5), " 25  ");
    EXPECT_EQ(session.text(22, 36, 5), " 50  ");
    EXPECT_EQ(screen.colours(22, 2), (Colours{11, 0, false}));
    EXPECT_EQ(screen.cursorRow(), 26);
    EXPECT_EQ(screen.cursorColumn(), 1);

    const std::string original = readFile(exampleListPath());
    const std::string sorted = readFile(directory_ / "dir.lst");
    EXPECT_EQ(readFile(directory_ / "dir-lst.old"), original);
    ASSERT_EQ(sorted.size(), original.size());
    std::vector<std::string> before = recordsOf(original);
    std::vector<std::string> after = recordsOf(sorted);
    EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(
        std::is_sorted(after.begin(), after.end(), [](const std::string& a, const std::string& b) {
            return referenceBefore(sortLine(a), sortLine(b));
        }));
    EXPECT_EQ(lineCount(readFile(directory_ / "sortdir")), 50u);
    for (const char* file : {"sortdir2", "sortdir3", "sortdir4"}) {
        EXPECT_EQ(lineCount(readFile(directory_ / file)), 49u) << file;
    }
    const std::string listing = readFile(directory_ / "dir");
    EXPECT_EQ(lineCount(listing), 27u);
    EXPECT_EQ(listing.substr(0, 1), "\xC9");
    EXPECT_EQ(listing.substr(listing.size() - 82), "\xC8" + std::string(78, '\xCD') + "\xBC\r\n");
    EXPECT_FALSE(fs::exists(directory_ / "dir.old"));
}

}  // namespace

}  // namespace kelvora
