/*
 * Runs drawStatusFrame on a real Console from several windows and cursor positions, and checks
 * that both rules are complete and no other row moved. Each row is marked with its own letter
 * first, so a scroll would put the wrong letter in column 1.
 */
#include "console/status_frame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "testing/null_display.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

namespace {

struct FrameCase {
    int windowBottom;
    int row;
    int column;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case, so it
// must stay in the namespace of FrameCase.
void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << "window to row " << c.windowBottom << ", cursor at " << c.row << "," << c.column;
}

class StatusFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(StatusFrame, FillsRows13And24WithoutScrolling) {
    NullDisplay display;
    ScriptedKeyboard keys;
    Console console(display, keys);
    console.setWindow(1, GetParam().windowBottom);
    for (int row = 1; row <= 25; ++row) {
        console.locate(row, 1);
        // Row 1 gets 'B' and row 25 gets 'Z'. One byte per row never reaches the right edge, so
        // marking cannot scroll.
        console.writeBytes(std::string(1, static_cast<char>('A' + row)));
    }
    // Starting at column 80 of the bottom row is the position where a stray character or line end
    // would most easily scroll.
    console.locate(GetParam().row, GetParam().column);

    drawStatusFrame(console);

    const Screen& screen = console.screen();
    for (int row : {13, 24}) {
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(screen.cell(row, column).character, 205) << row << "," << column;
            EXPECT_EQ(screen.cell(row, column).attribute, 15) << row << "," << column;
        }
    }
    // Rows beside the rules and at both ends of the screen are sampled; the letters of rows 13 and
    // 24 are overwritten by the rules.
    for (int row : {1, 12, 14, 23, 25}) {
        EXPECT_EQ(screen.cell(row, 1).character, 'A' + row) << "row " << row << " moved";
    }
    EXPECT_EQ(screen.windowTop(), 14);
    EXPECT_EQ(screen.windowBottom(), 23);
    EXPECT_EQ(screen.cursorRow(), 14);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.foreground(), 11);
    EXPECT_EQ(screen.background(), 0);
}

INSTANTIATE_TEST_SUITE_P(Windows, StatusFrame,
                         ::testing::Values(FrameCase{24, 24, 80}, FrameCase{25, 25, 80},
                                           FrameCase{24, 1, 1}, FrameCase{25, 13, 40}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence "x"
                             // between row and column, as in WindowTo24CursorAt24x80.
                             const FrameCase& c = info.param;
                             return "WindowTo" + std::to_string(c.windowBottom) + "CursorAt" +
                                    std::to_string(c.row) + "x" + std::to_string(c.column);
                         });

}  // namespace

}  // namespace kelvora
