/*
 * Checks how numbers become text and how items and separators are placed, on two kinds of
 * destination. The screen tests print through a console and read cells, cursor and scroll count
 * back from its screen, whose rows hold 80 columns. The file tests print into a memory channel of
 * width 0, where no item is moved to a new line and a zone separator is made of spaces. Print
 * positions count from 0 and screen columns from 1, so position 42 is column 43.
 */
#include "console/print.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "console/console.h"
#include "testing/null_display.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

namespace {

/// A text output channel in memory: unlimited width, line end 13 10, and the position counting
/// the bytes of value 32 or more since the last 13.
class MemoryTextOutput : public PrintDestination {
  public:
    int position() const override { return position_; }
    // Width 0 switches off both tests for room in the print code, which apply only to a width
    // above 0.
    int width() const override { return 0; }
    void writeBytes(std::string_view bytes) override {
        for (char byte : bytes) {
            // Where char is signed, a byte such as 0xBA would be negative and fail the test for 32
            // or more.
            const auto value = static_cast<unsigned char>(byte);
            if (value == 13)
                position_ = 0;
            else if (value >= 32)
                ++position_;
        }
        bytes_ += bytes;
    }
    void writeLineEnd() override { writeBytes("\r\n"); }

    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
    int position_ = 0;
};

class PrintTest : public ::testing::Test {
  protected:
    NullDisplay display;
    ScriptedKeyboard keyboard;
    // Members are initialised in this order: the console needs the display and keyboard, and the
    // screen reference needs the console.
    Console console{display, keyboard};
    Screen& screen = console.screen();
};

TEST(NumberTextTest, FormsTheTextOfAValue) {
    struct Case {
        double value;
        const char* text;
    };
    // Some cases sit on either side of a limit. 1e-7 has its last digit at power -7 and stays
    // plain; 1.5e-7 has it at -8 and takes an exponent. 10000000 is whole and keeps its digits,
    // but 9999999.5 becomes 10000000 as a float, needs eight places and prints as 1E+07. 1e-50 is
    // 0 as a float.
    const Case cases[] = {
        {0, " 0"},
        {-0.0, " 0"},
        {1, " 1"},
        {26, " 26"},
        {100, " 100"},
        {-5, "-5"},
        {0.5, " .5"},
        {0.1, " .1"},
        {1.0 / 3, " .3333333"},
        {-2.0 / 3, "-.6666667"},
        {1234567, " 1234567"},
        {12345678, " 12345678"},
        {10000000, " 10000000"},
        {9007199254740991.0, " 9007199254740991"},
        {1e-8, " 1E-08"},
        {1e-7, " .0000001"},
        {1.5e-7, " 1.5E-07"},
        {3.4e38, " 3.4E+38"},
        {-3.4e38, "-3.4E+38"},
        {1e20, " 1E+20"},
        {123456.75, " 123456.8"},
        {9999999.5, " 1E+07"},
        {0.00012345678, " 1.234568E-04"},
        {0.0012345, " .0012345"},
        {12.5, " 12.5"},
        {1e300, " 1E+300"},
        {1e-50, " 0"},
        {std::numeric_limits<double>::infinity(), " INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), " NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST_F(PrintTest, NumbersPrintWithATrailingSpace) {
    screen.locate(2, 1);
    printNumber(console, 9, Separator::Nothing);
    EXPECT_EQ(screen.cursorColumn(), 4);
    printNumber(console, 10, Separator::Nothing);
    printNumber(console, -5, Separator::Nothing);
    EXPECT_EQ(screen.rowText(2).substr(0, 10), " 9  10 -5 ");
}

TEST_F(PrintTest, ZoneSeparatorOnTheScreen) {
    struct Case {
        int position;
        int spaces;  ///< -1: a line end instead
    };
    // At 55 one space reaches 56, and with the next zone that takes 15 of the 25 columns left. At
    // 56 the 14 spaces and another zone make 28, more than the 24 left, so the line ends instead.
    const Case cases[] = {{0, 14}, {13, 1},  {14, 14}, {41, 1}, {42, 14},
                          {55, 1}, {56, -1}, {70, -1}, {80, -1}};
    for (const Case& c : cases) {
        screen.locate(5, 1);
        printText(console, std::string(static_cast<std::size_t>(c.position), 'x'),
                  Separator::NextZone);
        if (c.spaces < 0) {
            EXPECT_EQ(screen.cursorRow(), 6) << "position " << c.position;
            EXPECT_EQ(screen.cursorColumn(), 1) << "position " << c.position;
        } else {
            EXPECT_EQ(screen.cursorRow(), 5) << "position " << c.position;
            EXPECT_EQ(screen.cursorColumn(), c.position + c.spaces + 1)
                << "position " << c.position;
        }
    }
}

TEST(PrintFileTest, ZoneSeparatorInAFileAlwaysWritesSpaces) {
    // The screen ends the line at 56; here 56 gets 14 spaces, and 90, which is 6 into its zone,
    // gets 8.
    for (const auto& [position, spaces] :
         {std::pair{0, 14}, {13, 1}, {14, 14}, {35, 7}, {36, 6}, {41, 1}, {56, 14}, {90, 8}}) {
        MemoryTextOutput file;
        printText(file, std::string(static_cast<std::size_t>(position), 'x'), Separator::NextZone);
        EXPECT_EQ(file.bytes(), std::string(static_cast<std::size_t>(position), 'x') +
                                    std::string(static_cast<std::size_t>(spaces), ' '))
            << "position " << position;
    }
}

TEST(PrintFileTest, ControlBytesDoNotCountTowardsTheZone) {
    MemoryTextOutput file;
    // The length 7 is given because the text holds a zero byte. Only a, b, c and d count, so the
    // position is 4 and 10 spaces follow.
    printText(file, std::string("ab\0\x01\ncd", 7), Separator::NextZone);
    EXPECT_EQ(file.bytes(), std::string("ab\0\x01\ncd", 7) + std::string(10, ' '));
    MemoryTextOutput afterReturn;
    printText(afterReturn, "abcdef\rxy", Separator::NextZone);
    EXPECT_EQ(afterReturn.bytes(), "abcdef\rxy" + std::string(12, ' '));
}

TEST(PrintFileTest, NothingMovesALongItemToANewLine) {
    MemoryTextOutput file;
    printText(file, std::string(70, 'a'), Separator::Nothing);
    printText(file, std::string(70, 'b'), Separator::Nothing);
    printText(file, "", Separator::LineEnd);
    EXPECT_EQ(file.bytes(), std::string(70, 'a') + std::string(70, 'b') + "\r\n");
}

TEST(PrintFileTest, ListingLineFillsEightyBytes) {
    MemoryTextOutput file;
    // The position is 1 after the bar, 4 after the number, 5 after the space and 35 after the 30
    // bytes of left; the zone adds 7 to reach 42. The second half ends at 80, and the line end
    // makes 82 bytes.
    const std::string left = "Garden receipts" + std::string(15, ' ');
    const std::string right = "Tax papers" + std::string(20, ' ');
    printText(file, "\xba", Separator::Nothing);
    printNumber(file, 3, Separator::Nothing);
    printText(file, " ", Separator::Nothing);
    printText(file, left, Separator::NextZone);
    printNumber(file, 28, Separator::Nothing);
    printText(file, " ", Separator::Nothing);
    printText(file, right, Separator::Nothing);
    printText(file, " ", Separator::Nothing);
    printText(file, " ", Separator::Nothing);
    printText(file, "\xba", Separator::LineEnd);
    EXPECT_EQ(file.bytes(),
              "\xba 3  " + left + std::string(7, ' ') + " 28  " + right + "  \xba\r\n");
    EXPECT_EQ(file.bytes().size(), 82u);
}

TEST_F(PrintTest, ItemThatDoesNotFitStartsOnTheNextRow) {
    screen.resetWindow();
    screen.locate(22, 17);
    printText(console, std::string(72, 'm'), Separator::LineEnd);
    EXPECT_EQ(screen.rowText(22), std::string(80, ' '));
    EXPECT_EQ(screen.rowText(23), std::string(72, 'm') + std::string(8, ' '));
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(PrintTest, ItemThatFitsExactlyStaysAndTheNextMoves) {
    screen.locate(22, 17);
    // 64 bytes fill the row exactly. Column 81 marks it as full, and the move waits for the g,
    // which finds no room.
    printText(console, std::string(64, 'f'), Separator::Nothing);
    EXPECT_EQ(screen.rowText(22), std::string(16, ' ') + std::string(64, 'f'));
    EXPECT_EQ(screen.cursorRow(), 22);
    EXPECT_EQ(screen.cursorColumn(), 81);
    printText(console, "g", Separator::Nothing);
    EXPECT_EQ(screen.cell(23, 1).character, 'g');
}

TEST_F(PrintTest, FullBottomRowScrollsOnlyWhenTheNextItemComes) {
    screen.locate(23, 1);
    screen.writeText("above");
    screen.locate(24, 1);
    printText(console, std::string(80, 'w'), Separator::Nothing);
    EXPECT_EQ(screen.rowText(23).substr(0, 5), "above");
    EXPECT_EQ(screen.scrollCount(), 0u);
    // Row 24 is the bottom of the start-up window, so the delayed line end scrolls here and the
    // row of w takes the place of the text on row 23.
    printText(console, "next", Separator::Nothing);
    EXPECT_EQ(screen.rowText(23), std::string(80, 'w'));
    EXPECT_EQ(screen.rowText(24).substr(0, 5), "next ");
}

TEST_F(PrintTest, ItemLongerThanTheRowWrapsFromWhereItStarts) {
    screen.locate(3, 1);
    printText(console, std::string(100, 'l'), Separator::Nothing);
    EXPECT_EQ(screen.rowText(3), std::string(80, 'l'));
    EXPECT_EQ(screen.rowText(4).substr(0, 21), std::string(20, 'l') + " ");
    screen.locate(6, 5);
    // At position 4 the item does not fit and starts on row 7. At position 0, as above, no line
    // end comes first, since a new row would give no more room.
    printText(console, std::string(100, 'k'), Separator::Nothing);
    EXPECT_EQ(screen.rowText(6), std::string(80, ' '));
    EXPECT_EQ(screen.rowText(7), std::string(80, 'k'));
}

TEST_F(PrintTest, EmptyItemNeverMovesToANewRow) {
    screen.locate(8, 1);
    printText(console, std::string(80, 'e'), Separator::Nothing);
    // Length 0 is never more than the room left, even when that is 0, so the full row stays
    // pending until the separator ends it.
    printText(console, "", Separator::Nothing);
    EXPECT_EQ(screen.cursorRow(), 8);
    EXPECT_EQ(screen.cursorColumn(), 81);
    printText(console, "", Separator::LineEnd);
    EXPECT_EQ(screen.cursorRow(), 9);
    EXPECT_EQ(screen.cursorColumn(), 1);
    MemoryTextOutput file;
    printText(file, "", Separator::LineEnd);
    EXPECT_EQ(file.bytes(), "\r\n");
}

TEST_F(PrintTest, TextsSeparatedByZonesOnTheScreen) {
    screen.locate(10, 1);
    // 36 plus 6 spaces and 30 plus 12 both reach position 42.
    printText(console, std::string(36, 'a'), Separator::NextZone);
    printText(console, "b", Separator::Nothing);
    EXPECT_EQ(screen.cell(10, 43).character, 'b');
    screen.locate(11, 1);
    printText(console, std::string(30, 'a'), Separator::NextZone);
    printText(console, "b", Separator::Nothing);
    EXPECT_EQ(screen.cell(11, 43).character, 'b');
}

}  // namespace

}  // namespace kelvora
