/*
 * Exercises the 25 by 80 text screen through its public calls, reading back cells, cursor, window
 * and counters. Rows and columns count from 1. Many tests first give each row its own letter, so a
 * row that scrolled shows up as the wrong letter and an untouched row can be proved untouched.
 * Fixed cases pin the edges: the cursor waiting in column 81, row 25 below the window, and
 * rejected values. Two randomised tests then compare bulk writes with single bytes, and scrolling
 * with a plain model that copies rows.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "core/failure.h"

namespace kelvora {

namespace {

// Rows count from 1, so row 1 gives 'A' and row 25 gives 'Y'.
char rowLetter(int row) {
    return static_cast<char>('A' + row - 1);
}

/// Fills row r with 80 copies of the r-th capital letter and leaves the window as it was.
void fillRows(Screen& screen) {
    const int top = screen.windowTop();
    const int bottom = screen.windowBottom();
    // Widens the window to all 25 rows first, because locate refuses rows outside the window other
    // than row 25.
    screen.resetWindow();
    for (int row = 1; row <= Screen::rows; ++row) {
        screen.locate(row, 1);
        // Eighty characters leave the cursor waiting in column 81 without wrapping, so even row 25
        // fills without a scroll. The next locate or setWindow drops the pending wrap.
        screen.writeText(std::string(Screen::columns, rowLetter(row)));
    }
    // Restoring the window also moves the cursor to its top row, column 1, so callers must place
    // the cursor after this helper, not before.
    screen.setWindow(top, bottom);
}

// The text that fillRows gives a row; comparing rowText(1) with filled(2) therefore shows that the
// window moved up by one.
std::string filled(int row) {
    return std::string(Screen::columns, rowLetter(row));
}

std::string blank() {
    return std::string(Screen::columns, ' ');
}

TEST(ScreenTest, StartsWithWindowOneToTwentyFourInGreyOnBlack) {
    Screen screen;
    EXPECT_EQ(screen.windowTop(), 1);
    EXPECT_EQ(screen.windowBottom(), 24);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.attribute(), 7);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
    // Row 25 lies outside the starting window, yet it is blank in the same grey on black: 0 * 16 +
    // 7 = 7.
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 7}));
}

TEST(ScreenTest, FullBottomRowWaitsForTheNextCharacterBeforeScrolling) {
    Screen screen;
    fillRows(screen);
    screen.locate(24, 1);
    screen.writeText(std::string(80, 'x'));
    EXPECT_EQ(screen.cursorRow(), 24);
    // Column 81 means the row is full and the wrap is still owed. Nothing scrolls until another
    // character needs a cell.
    EXPECT_EQ(screen.cursorColumn(), 81);
    EXPECT_EQ(screen.rowText(1), filled(1));
    EXPECT_EQ(screen.scrollCount(), 0u);

    // The owed wrap happens first: rows 1 to 24 scroll up, the x row lands on row 23, and only
    // then is 'y' written at row 24, column 1. Row 25 is outside the window and stays put.
    screen.writeChar('y');
    EXPECT_EQ(screen.rowText(1), filled(2));
    EXPECT_EQ(screen.rowText(23), std::string(80, 'x'));
    EXPECT_EQ(screen.rowText(24), "y" + std::string(79, ' '));
    EXPECT_EQ(screen.rowText(25), filled(25));
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(ScreenTest, LineEndAfterAFullRowMovesOnce) {
    Screen screen;
    screen.locate(5, 1);
    screen.writeText(std::string(80, 'x'));
    // The line end uses up the wrap owed from column 81, so the cursor goes from row 5 to 6 and
    // not on to 7. A full line followed by a line end leaves no empty row.
    screen.writeLineEnd();
    EXPECT_EQ(screen.cursorRow(), 6);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenTest, LineEndOnWindowBottomScrollsOnlyTheWindow) {
    Screen screen;
    fillRows(screen);
    screen.setColor(11, 1);
    screen.setWindow(14, 23);
    screen.locate(23, 40);
    screen.writeLineEnd();
    EXPECT_EQ(screen.cursorRow(), 23);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.rowText(13), filled(13));
    EXPECT_EQ(screen.rowText(14), filled(15));
    EXPECT_EQ(screen.rowText(22), filled(23));
    EXPECT_EQ(screen.rowText(23), blank());
    // The row that scrolls in takes the colour current at that moment, 11 on 1, which is 1 * 16 +
    // 11 = 27, not the 7 of the text it replaces.
    EXPECT_EQ(screen.cell(23, 1).attribute, 16 + 11);
    EXPECT_EQ(screen.rowText(24), filled(24));
}

TEST(ScreenTest, LineEndOutsideTheWindowMovesDownWithoutScrolling) {
    Screen screen;
    fillRows(screen);
    screen.setWindow(14, 23);
    // setCursor is used because it accepts rows outside the window, where locate would raise for
    // row 5.
    screen.setCursor(5, 10);
    screen.writeLineEnd();
    EXPECT_EQ(screen.cursorRow(), 6);
    EXPECT_EQ(screen.cursorColumn(), 1);
    // Row 24 is just below this window, so the line end steps on to row 25 instead of scrolling.
    // The loop below then checks that no row moved.
    screen.setCursor(24, 10);
    screen.writeLineEnd();
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.scrollCount(), 0u);
    for (int row = 1; row <= Screen::rows; ++row)
        EXPECT_EQ(screen.rowText(row), filled(row)) << "row " << row;
}

TEST(ScreenTest, LineEndOnRowTwentyFiveOutsideTheWindowScrollsTheWindow) {
    Screen screen;
    fillRows(screen);
    screen.locate(25, 7);
    // There is no row below 25, so the line end scrolls the window 1 to 24 and puts the cursor on
    // the window's bottom row. Row 25 keeps its text although the line end began there.
    screen.writeLineEnd();
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.rowText(1), filled(2));
    EXPECT_EQ(screen.rowText(23), filled(24));
    EXPECT_EQ(screen.rowText(24), blank());
    EXPECT_EQ(screen.rowText(25), filled(25));
}

TEST(ScreenTest, WholeScreenWindowReachesRowTwentyFiveThenScrollsAllRows) {
    Screen screen;
    fillRows(screen);
    // fillRows put back the window 1 to 24; this one ends at 25, so row 24 is no longer the bottom
    // row.
    screen.resetWindow();
    EXPECT_EQ(screen.cursorRow(), 1);
    screen.locate(24, 3);
    // From row 24 the cursor only steps down to 25. The second line end, now on the bottom row,
    // scrolls all 25 rows.
    screen.writeLineEnd();
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.rowText(1), filled(1));
    screen.writeLineEnd();
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.rowText(1), filled(2));
    EXPECT_EQ(screen.rowText(24), filled(25));
    EXPECT_EQ(screen.rowText(25), blank());
}

TEST(ScreenTest, ClearWindowBlanksExactlyTheWindowInTheCurrentColour) {
    Screen screen;
    fillRows(screen);
    screen.setWindow(14, 23);
    screen.setColor(11, 0);
    screen.locate(20, 9);
    screen.clearWindow();
    EXPECT_EQ(screen.cursorRow(), 14);
    EXPECT_EQ(screen.cursorColumn(), 1);
    for (int row = 1; row <= Screen::rows; ++row) {
        const bool inside = row >= 14 && row <= 23;
        EXPECT_EQ(screen.rowText(row), inside ? blank() : filled(row)) << "row " << row;
        // Column 80 is checked so that a clear stopping short of the row's end would show. Rows
        // outside keep the 7 they were filled with.
        EXPECT_EQ(screen.cell(row, 80).attribute, inside ? 11 : 7) << "row " << row;
    }
}

TEST(ScreenTest, ClearScreenBlanksEveryRowAndKeepsTheWindow) {
    Screen screen;
    fillRows(screen);
    screen.setWindow(14, 23);
    screen.setColor(2, 4);
    screen.clearScreen();
    // Clearing the screen puts the cursor at row 1 although the window kept here starts at row 14;
    // clearWindow goes to the window's top instead.
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.windowTop(), 14);
    EXPECT_EQ(screen.windowBottom(), 23);
    for (int row = 1; row <= Screen::rows; ++row) {
        EXPECT_EQ(screen.rowText(row), blank()) << "row " << row;
        EXPECT_EQ(screen.cell(row, 1).attribute, 4 * 16 + 2) << "row " << row;
    }
}

// The attribute packs the pair into one byte: background modulo 8 times 16, plus foreground modulo
// 16, plus 128 for foregrounds from 16 up. So 31 on 15 gives 7 * 16 + 15 + 128 = 255.
TEST(ScreenTest, AttributeFromColourPair) {
    struct Case {
        int foreground;
        int background;
        int attribute;
    };
    const Case cases[] = {
        {7, 0, 7},    {1, 7, 113},   {15, 0, 15},  {12, 9, 16 + 12},
        {20, 1, 148}, {31, 15, 255}, {16, 0, 128}, {0, 8, 0},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.setColor(c.foreground, c.background);
        EXPECT_EQ(screen.attribute(), c.attribute) << c.foreground << " on " << c.background;
        // The colours are kept as they were given, since the attribute alone can't tell them
        // apart: 0 on 8 and 0 on 0 both pack to 0.
        EXPECT_EQ(screen.foreground(), c.foreground);
        EXPECT_EQ(screen.background(), c.background);
    }
}

TEST(ScreenTest, ColourAppliesOnlyToTheCellsWritten) {
    Screen screen;
    screen.locate(23, 9);
    screen.writeText("abcdefghij");
    screen.locate(23, 11);
    screen.setColor(1, 7);
    screen.writeText("12345");
    // The letters fill columns 9 to 18 and the digits overwrite 11 to 15. Column 19 was never
    // written and guards against colouring one cell too many.
    for (int column = 9; column <= 19; ++column) {
        const bool written = column >= 11 && column <= 15;
        EXPECT_EQ(screen.cell(23, column).attribute, written ? 113 : 7) << "column " << column;
    }
    // Offset 8 in the row text is column 9, as the string counts from 0 and the screen from 1.
    EXPECT_EQ(screen.rowText(23).substr(8, 10), "ab12345hij");
}

TEST(ScreenTest, ValuesOutOfRangeRaiseCodeFiveAndChangeNothing) {
    // Each call is made with the window at rows 14 to 23. Row 24 is on the screen yet locate
    // refuses it, and setCursor refuses column 82 because 81, the full-row position, is the last
    // it takes.
    const std::pair<const char*, std::function<void(Screen&)>> calls[] = {
        {"foreground 32", [](Screen& s) { s.setColor(32, 0); }},
        {"foreground -1", [](Screen& s) { s.setColor(-1, 0); }},
        {"background 16", [](Screen& s) { s.setColor(0, 16); }},
        {"row above the window", [](Screen& s) { s.locate(12, 1); }},
        {"row below the window", [](Screen& s) { s.locate(24, 1); }},
        {"column 0", [](Screen& s) { s.locate(14, 0); }},
        {"column 81", [](Screen& s) { s.locate(14, 81); }},
        {"row 26", [](Screen& s) { s.locate(26, 1); }},
        {"window top 0", [](Screen& s) { s.setWindow(0, 5); }},
        {"window upside down", [](Screen& s) { s.setWindow(6, 5); }},
        {"window bottom 26", [](Screen& s) { s.setWindow(1, 26); }},
        {"cursor column 82", [](Screen& s) { s.setCursor(5, 82); }},
        {"cursor row 0", [](Screen& s) { s.setCursor(0, 5); }},
    };
    for (const auto& [name, call] : calls) {
        Screen screen;
        // The window, colour and cursor are moved off their starting values, so a call that reset
        // them or applied half its arguments before raising would be noticed.
        screen.setWindow(14, 23);
        screen.setColor(3, 5);
        screen.locate(17, 33);
        // Taken after the setup, whose own calls may raise the version. A rejected call must not
        // look like a visible change.
        const std::uint64_t version = screen.version();
        try {
            call(screen);
            // ADD_FAILURE records the failure and carries on, so the state checks below still run
            // for this case and the loop reaches the others.
            ADD_FAILURE() << name << ": nothing raised";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), ErrorCode::IllegalFunctionCall) << name;
        }
        EXPECT_EQ(screen.cursorRow(), 17) << name;
        EXPECT_EQ(screen.cursorColumn(), 33) << name;
        EXPECT_EQ(screen.windowTop(), 14) << name;
        EXPECT_EQ(screen.windowBottom(), 23) << name;
        EXPECT_EQ(screen.attribute(), 5 * 16 + 3) << name;
        EXPECT_EQ(screen.version(), version) << name;
    }
}

TEST(ScreenTest, RowTwentyFiveIsAlwaysReachable) {
    // The windows cover one ending well above row 25, the starting one, one that includes row 25,
    // and one a single row high.
    for (const auto& [top, bottom] : {std::pair{14, 23}, {1, 24}, {1, 25}, {3, 3}}) {
        Screen screen;
        screen.setWindow(top, bottom);
        screen.locate(25, 80);
        EXPECT_EQ(screen.cursorRow(), 25);
        EXPECT_EQ(screen.cursorColumn(), 80);
    }
}

TEST(ScreenTest, WindowOperationsPlaceTheCursor) {
    Screen screen;
    screen.locate(10, 10);
    // Setting a window moves the cursor to its top left corner, wherever it was before, so text
    // never starts at a position left over from the old window.
    screen.setWindow(14, 23);
    EXPECT_EQ(screen.cursorRow(), 14);
    EXPECT_EQ(screen.cursorColumn(), 1);
    screen.locate(20, 5);
    screen.resetWindow();
    EXPECT_EQ(screen.windowTop(), 1);
    // resetWindow gives all 25 rows, not the 24 that a new Screen starts with.
    EXPECT_EQ(screen.windowBottom(), 25);
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

/// A control byte written at a cursor position in the window rows 14 to 23.
struct ControlCase {
    const char* name;
    std::uint8_t byte;
    int row;
    int column;
    int expectedRow;
    int expectedColumn;
};

TEST(ScreenTest, ControlBytesMoveTheCursor) {
    // Tab stops are 9, 17 and so on. A tab from 80 fills the last cell and waits in column 81; one
    // from 81 wraps first and ends on column 9 of the next row. Left from 81 goes to 79, as a full
    // row counts as standing on column 80. Moves at the window's corners and on row 25 leave the
    // cursor where it is.
    const ControlCase cases[] = {
        {"tab from 1", 9, 15, 1, 15, 9},
        {"tab from 8", 9, 15, 8, 15, 9},
        {"tab from 9", 9, 15, 9, 15, 17},
        {"tab from 80", 9, 15, 80, 15, 81},
        {"tab on a full row", 9, 15, 81, 16, 9},
        {"line feed", 10, 15, 30, 16, 1},
        {"return", 13, 15, 30, 16, 1},
        {"home", 11, 20, 30, 14, 1},
        {"right", 28, 15, 5, 15, 6},
        {"right at the end of a row", 28, 15, 80, 16, 1},
        {"right at the end of the bottom row", 28, 23, 80, 23, 80},
        {"right on a full row", 28, 15, 81, 16, 1},
        {"right on row 25", 28, 25, 80, 25, 80},
        {"left", 29, 15, 5, 15, 4},
        {"left at the start of a row", 29, 15, 1, 14, 80},
        {"left at the start of the top row", 29, 14, 1, 14, 1},
        {"left on a full row", 29, 15, 81, 15, 79},
        {"up", 30, 15, 7, 14, 7},
        {"up on the top row", 30, 14, 7, 14, 7},
        {"up from row 25", 30, 25, 7, 25, 7},
        {"down", 31, 22, 7, 23, 7},
        {"down on the bottom row", 31, 23, 7, 23, 7},
        {"beep", 7, 15, 5, 15, 5},
    };
    for (const ControlCase& c : cases) {
        Screen screen;
        fillRows(screen);
        screen.setWindow(14, 23);
        // setCursor accepts column 81, which several cases start from and which locate refuses.
        screen.setCursor(c.row, c.column);
        screen.writeChar(c.byte);
        EXPECT_EQ(screen.cursorRow(), c.expectedRow) << c.name;
        EXPECT_EQ(screen.cursorColumn(), c.expectedColumn) << c.name;
        // Even the moves that wrap, or that stop at the window's edge, must not scroll the text.
        EXPECT_EQ(screen.scrollCount(), 0u) << c.name;
    }
}

TEST(ScreenTest, TabWritesSpacesInTheCurrentColour) {
    Screen screen;
    fillRows(screen);
    screen.setColor(14, 1);
    screen.locate(3, 3);
    screen.writeChar(9);
    // The tab from column 3 writes six spaces, columns 3 to 8, so the row is 2 + 6 + 72 = 80
    // characters. Column 9, the tab stop, keeps its letter and its old colour.
    EXPECT_EQ(screen.rowText(3), "CC      " + std::string(72, 'C'));
    EXPECT_EQ(screen.cell(3, 8).attribute, 16 + 14);
    EXPECT_EQ(screen.cell(3, 9).attribute, 7);
}

TEST(ScreenTest, FormFeedBlanksTheWindowAndRowTwentyFive) {
    Screen screen;
    fillRows(screen);
    screen.setWindow(14, 23);
    screen.setColor(0, 2);
    screen.locate(18, 4);
    // Form feed also clears row 25, which clearWindow leaves alone. Row 24, between the window and
    // row 25, must survive.
    screen.writeChar(12);
    EXPECT_EQ(screen.cursorRow(), 14);
    EXPECT_EQ(screen.cursorColumn(), 1);
    for (int row = 1; row <= Screen::rows; ++row) {
        const bool cleared = (row >= 14 && row <= 23) || row == 25;
        EXPECT_EQ(screen.rowText(row), cleared ? blank() : filled(row)) << "row " << row;
    }
    EXPECT_EQ(screen.cell(25, 1).attribute, 32);
}

TEST(ScreenTest, BeepWritesNothingAndIsCountedOnce) {
    Screen screen;
    screen.locate(2, 2);
    // The string is a, two bell bytes, b. The bells take no cell, so a and b stand side by side in
    // columns 2 and 3, and each bell adds one to the count.
    screen.writeText("a\a\ab");
    EXPECT_EQ(screen.rowText(2).substr(0, 4), " ab ");
    EXPECT_EQ(screen.beepCount(), 2u);
}

TEST(ScreenTest, OtherBytesBelowThirtyTwoShowAsGlyphs) {
    std::string glyphs;
    for (int byte = 0; byte < 32; ++byte) {
        // These ten bytes act on the cursor, the cells or the bell instead of showing a glyph: 7,
        // 9 to 13 and 28 to 31. The remaining 22 are collected, byte 0 included, which std::string
        // holds like any other.
        const bool control = byte == 7 || (byte >= 9 && byte <= 13) || byte >= 28;
        if (!control)
            glyphs.push_back(static_cast<char>(byte));
    }
    glyphs += "\x7f\xcd\xff";
    Screen screen;
    screen.locate(4, 1);
    screen.writeText(glyphs);
    EXPECT_EQ(screen.rowText(4).substr(0, glyphs.size()), glyphs);
    // With the three bytes added above there are 25 glyphs, so the cursor ends in column 26; a
    // byte that was swallowed or acted on would shift it.
    EXPECT_EQ(screen.cursorColumn(), static_cast<int>(glyphs.size()) + 1);
}

TEST(ScreenTest, WriteGlyphShowsControlBytesToo) {
    Screen screen;
    screen.locate(4, 80);
    // Through writeChar, 30 would move the cursor up and 13 would end the line. Here both take a
    // cell, and the first leaves column 81 pending, so the second wraps to row 5, column 1.
    screen.writeGlyph(30);
    screen.writeGlyph(13);
    EXPECT_EQ(screen.cell(4, 80).character, 30);
    EXPECT_EQ(screen.cell(5, 1).character, 13);
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(ScreenTest, BulkWriteMatchesWritingByteByByte) {
    // The seed is fixed so that a failing round comes up again on the next run.
    std::mt19937 random(1234);
    // Mostly printable bytes with a sprinkling of every control byte, long enough to wrap and
    // scroll several times.
    const std::string controls = "\a\t\n\v\f\r\x1c\x1d\x1e\x1f";
    for (int round = 0; round < 50; ++round) {
        std::string text;
        // The range includes the empty text, and its upper end exceeds the 2000 cells of the whole
        // screen.
        const int length = std::uniform_int_distribution<int>(0, 3000)(random);
        for (int i = 0; i < length; ++i) {
            if (std::uniform_int_distribution<int>(0, 40)(random) == 0)
                text.push_back(controls[std::uniform_int_distribution<std::size_t>(
                    0, controls.size() - 1)(random)]);
            else
                text.push_back(
                    static_cast<char>(std::uniform_int_distribution<int>(32, 255)(random)));
        }
        Screen bulk;
        Screen single;
        for (Screen* screen : {&bulk, &single}) {
            fillRows(*screen);
            // Tops run from 3 to 7 and bottoms from 20 to 25, so some rounds have row 25 inside
            // the window and others below it.
            screen->setWindow(3 + round % 5, 20 + round % 6);
            screen->setColor(round % 32, round % 16);
        }
        bulk.writeText(text);
        for (char byte : text)
            single.writeChar(static_cast<std::uint8_t>(byte));
        // ASSERT stops at the first differing cell, as one wrong scroll would otherwise report
        // most of the 2000.
        for (int row = 1; row <= Screen::rows; ++row)
            for (int column = 1; column <= Screen::columns; ++column)
                ASSERT_EQ(bulk.cell(row, column), single.cell(row, column))
                    << "round " << round << " at " << row << "," << column;
        EXPECT_EQ(bulk.cursorRow(), single.cursorRow()) << "round " << round;
        EXPECT_EQ(bulk.cursorColumn(), single.cursorColumn()) << "round " << round;
        EXPECT_EQ(bulk.scrollCount(), single.scrollCount()) << "round " << round;
        EXPECT_EQ(bulk.beepCount(), single.beepCount()) << "round " << round;
    }
}

/// The screen's text window done the slow way: a scroll moves every row of the window up.
class MovingRowsScreen {
  public:
    MovingRowsScreen() {
        for (auto& row : rows_)
            row.fill(Cell{});
    }
    void setColor(int foreground, int background) {
        // For example 20 on 1 gives 1 * 16 + 4 + 128 = 148.
        attribute_ = static_cast<std::uint8_t>((background % 8) * 16 + foreground % 16 +
                                               (foreground >= 16 ? 128 : 0));
    }
    void setWindow(int top, int bottom) {
        top_ = top;
        bottom_ = bottom;
        row_ = top;
        column_ = 1;
    }
    void locate(int row, int column) {
        row_ = row;
        column_ = column;
    }
    void clearWindow() {
        for (int row = top_; row <= bottom_; ++row)
            rows_[row - 1].fill(Cell{' ', attribute_});
        row_ = top_;
        column_ = 1;
    }
    void writeLineEnd() {
        // A scroll is due on the window's bottom row, and also on row 25 when the window ends
        // above it, since there is no row 26 to step to.
        if (row_ == bottom_ || (row_ == Screen::rows && bottom_ < Screen::rows)) {
            // Goes from the top down, so each row is copied from the one below before that one is
            // overwritten; the other direction would spread the bottom row over the window.
            for (int row = top_; row < bottom_; ++row)
                rows_[row - 1] = rows_[row];
            rows_[bottom_ - 1].fill(Cell{' ', attribute_});
            // Changes the row only when the cursor came from row 25 below the window.
            row_ = bottom_;
        } else {
            ++row_;
        }
        column_ = 1;
    }
    /// Printable bytes only.
    void writeText(std::string_view bytes) {
        for (char byte : bytes) {
            // The wrap is made only when another byte arrives, so a text of exactly 80 bytes from
            // column 1 ends in column 81 without scrolling.
            if (column_ == Screen::columns + 1)
                writeLineEnd();
            rows_[row_ - 1][column_ - 1] = Cell{static_cast<std::uint8_t>(byte), attribute_};
            ++column_;
        }
    }
    Cell cell(int row, int column) const { return rows_[row - 1][column - 1]; }
    int row() const { return row_; }
    int column() const { return column_; }

  private:
    std::array<std::array<Cell, Screen::columns>, Screen::rows> rows_;
    std::uint8_t attribute_ = 7;
    int row_ = 1;
    int column_ = 1;
    int top_ = 1;
    int bottom_ = 24;
};

// Scrolling turns the window's rows round instead of moving them; through many scrolls, window
// changes, clears and moves the cells stay those of the slow way.
TEST(ScreenTest, ScrollingMatchesMovingEveryRow) {
    std::mt19937 random(77);
    // Gives a number from 0 to limit - 1, so the limit must be at least 1.
    auto below = [&](int limit) {
        return std::uniform_int_distribution<int>(0, limit - 1)(random);
    };
    Screen screen;
    MovingRowsScreen slow;
    for (int step = 0; step < 20000; ++step) {
        const int action = below(100);
        if (action < 2) {
            const int top = 1 + below(Screen::rows);
            // The bottom is drawn from top to 25: with top 25 the limit is 1, which leaves a
            // one-row window at 25.
            const int bottom = top + below(Screen::rows - top + 1);
            screen.setWindow(top, bottom);
            slow.setWindow(top, bottom);
        } else if (action < 3) {
            screen.clearWindow();
            slow.clearWindow();
        } else if (action < 5) {
            // One move in four goes to row 25, the rest into the window, which are the rows locate
            // accepts.
            const int row =
                below(4) == 0
                    ? Screen::rows
                    : screen.windowTop() + below(screen.windowBottom() - screen.windowTop() + 1);
            const int column = 1 + below(Screen::columns);
            screen.locate(row, column);
            slow.locate(row, column);
        } else if (action < 7) {
            const int foreground = below(32);
            const int background = below(16);
            screen.setColor(foreground, background);
            slow.setColor(foreground, background);
        } else if (action < 50) {
            screen.writeLineEnd();
            slow.writeLineEnd();
        } else {
            // Up to 119 bytes, so some texts run past the end of a row. The bytes start at 32
            // because the slow model does not act on control bytes.
            std::string text(static_cast<std::size_t>(below(120)), ' ');
            for (char& byte : text)
                byte = static_cast<char>(32 + below(224));
            screen.writeText(text);
            slow.writeText(text);
        }
        ASSERT_EQ(screen.cursorRow(), slow.row()) << "step " << step;
        ASSERT_EQ(screen.cursorColumn(), slow.column()) << "step " << step;
        // The cursor is compared after every step, but all 2000 cells only every 50 steps and
        // after each window change, clear or move, which keeps 20000 steps affordable.
        if (step % 50 == 0 || action < 5) {
            for (int row = 1; row <= Screen::rows; ++row)
                for (int column = 1; column <= Screen::columns; ++column)
                    ASSERT_EQ(screen.cell(row, column), slow.cell(row, column))
                        << "step " << step << " at " << row << "," << column;
        }
    }
}

TEST(ScreenTest, VersionGrowsWithEveryVisibleChange) {
    // Moving the cursor, changing its shape and beeping count as visible changes too. The clears
    // run on a screen that is already blank and must raise the version all the same.
    const std::pair<const char*, std::function<void(Screen&)>> changes[] = {
        {"writeChar", [](Screen& s) { s.writeChar('a'); }},
        {"writeText", [](Screen& s) { s.writeText("abc"); }},
        {"writeLineEnd", [](Screen& s) { s.writeLineEnd(); }},
        {"locate", [](Screen& s) { s.locate(3, 3); }},
        {"clearScreen", [](Screen& s) { s.clearScreen(); }},
        {"clearWindow", [](Screen& s) { s.clearWindow(); }},
        {"setWindow", [](Screen& s) { s.setWindow(2, 3); }},
        {"resetWindow", [](Screen& s) { s.resetWindow(); }},
        {"cursor shape", [](Screen& s) { s.setCursorShape(CursorShape::Block); }},
        {"beep", [](Screen& s) { s.beep(); }},
        {"cursor move byte", [](Screen& s) { s.writeChar(28); }},
    };
    for (const auto& [name, change] : changes) {
        // Each change gets a new Screen, so none can pass on a version raised by the one before.
        Screen screen;
        const std::uint64_t before = screen.version();
        change(screen);
        EXPECT_GT(screen.version(), before) << name;
    }
}

}  // namespace

}  // namespace kelvora
