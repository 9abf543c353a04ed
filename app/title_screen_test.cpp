/*
 * Runs the title screen on a real Console with scripted keys and a null display, then reads
 * characters and attributes back from the console's screen. Keys are queued before the screen
 * runs, as the whole dialogue happens inside one call. The tests cover the drawn cells with their
 * colours, the list name formed from an answer, the repeated question after a comma, and drawing
 * over old contents.
 */
#include "app/title_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "testing/null_display.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

namespace {

struct TitleRun {
    std::string run(std::string_view keys) {
        script.type(keys);
        console.clearScreen();
        return runTitleScreen(console).name;
    }
    // Rows and columns count from 1 and `last` is included: columns 68 to 70 become substr(67, 3).
    std::string text(int row, int first, int last) const {
        return console.screen().rowText(row).substr(static_cast<std::size_t>(first - 1),
                                                    static_cast<std::size_t>(last - first + 1));
    }
    int attribute(int row, int column) const {
        return console.screen().cell(row, column).attribute;
    }

    NullDisplay display;
    ScriptedKeyboard script;
    // Declared after the display and the keyboard it is built from, as members are initialized in
    // this order.
    Console console{display, script};
};

TEST(TitleScreen, DrawsEveryCellOfItsTableInItsColours) {
    TitleRun title;
    title.run("\r");

    struct Expected {
        int row, first;
        std::string text;
        int attribute;
    };
    const Expected table[] = {
        {3, 33, "\xC9" + std::string(9, '\xCD') + "\xBB", 9},
        {4, 33, "\xBA", 9},
        {4, 43, "\xBA", 9},
        {5, 33, "\xC8" + std::string(9, '\xCD') + "\xBC", 9},
        {4, 35, "KELVORA", 11},
        {7, 17, " VORTANEX ", 13},
        {8, 16, std::string(49, '_'), 15},
        {12, 1, std::string(79, ' '), 15},
        {10, 2, "Name of the Directory list file without .LST ext -", 7},
        {10, 52, " ", 7},
        {10, 53, "(C/R for dir) ", 15},
        {10, 68, "dir", 15},
    };
    for (const Expected& e : table) {
        // For "dir" at column 68 this is 68 + 3 - 1 = 70.
        const int last = e.first + static_cast<int>(e.text.size()) - 1;
        EXPECT_EQ(title.text(e.row, e.first, last), e.text) << "row " << e.row;
        for (int column = e.first; column <= last; ++column) {
            EXPECT_EQ(title.attribute(e.row, column), e.attribute) << e.row << "," << column;
        }
    }
    // Columns 34 and 42 of row 4 are not written; the rest of the screen stays blank.
    EXPECT_EQ(title.text(4, 34, 34), " ");
    EXPECT_EQ(title.attribute(4, 34), 7);
    EXPECT_EQ(title.text(10, 71, 74), "    ");
    EXPECT_EQ(title.attribute(10, 74), 7);
    EXPECT_EQ(title.text(12, 80, 80), " ");
    // The 79 blanks of row 12 stop at column 79, so this cell keeps the cleared screen's
    // attribute.
    EXPECT_EQ(title.attribute(12, 80), 7);
}

struct AnswerCase {
    std::string typed;
    std::string listName;
    bool defaultShown;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.typed) << " gives " << ::testing::PrintToString(c.listName)
         << (c.defaultShown ? ", the default shown" : "");
}

class NameAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(NameAnswer, FormsTheListName) {
    TitleRun title;
    EXPECT_EQ(title.run(GetParam().typed), GetParam().listName);
    // Checked both ways: a typed DIR starts at column 67, so columns 68 to 70 do not read as the
    // default.
    EXPECT_EQ(title.text(10, 68, 70) == "dir", GetParam().defaultShown);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NameAnswer,
    ::testing::Values(AnswerCase{"\r", "dir", true}, AnswerCase{"    \r", "dir", true},
                      AnswerCase{"\"\"\r", "dir", true}, AnswerCase{"  books  \r", "books", false},
                      AnswerCase{"DIR\r", "DIR", false}, AnswerCase{"\"a, b\"\r", "a, b", false}));

TEST(TitleScreen, CommaAsksAgainBelowWithoutRedrawing) {
    TitleRun title;
    // The comma makes the first answer invalid; the second line of keys answers the repeated
    // question.
    EXPECT_EQ(title.run("one,two\rthree\r"), "three");
    EXPECT_EQ(title.text(12, 1, 15), "Redo from start");
    EXPECT_EQ(title.text(13, 1, 14), "(C/R for dir) ");
    EXPECT_EQ(title.text(13, 15, 19), "three");
    // The rejected answer is still where it was typed.
    EXPECT_EQ(title.text(10, 67, 73), "one,two");
}

TEST(TitleScreen, ReentryDrawsOverTheOldScreen) {
    TitleRun title;
    title.console.resetWindow();
    title.console.locate(23, 15);
    title.console.writeBytes("message");
    title.console.locate(12, 80);
    title.console.writeBytes("#");
    title.console.resetWindow();
    title.script.type("\r");
    // Called directly, since run() would clear the screen and the old text with it.
    runTitleScreen(title.console);
    EXPECT_EQ(title.text(23, 15, 21), "message");
    EXPECT_EQ(title.text(12, 80, 80), "#");
    EXPECT_EQ(title.text(4, 35, 41), "KELVORA");
}

}  // namespace

}  // namespace kelvora
