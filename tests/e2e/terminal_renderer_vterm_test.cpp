// The renderer's output read back by a real terminal emulator: whatever sequence of frames it is
// given, the terminal ends up showing exactly the last one.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "core/cp437.h"
#include "terminal/terminal_renderer.h"
#include "tests/e2e/emulated_terminal.h"

namespace kelvora {

namespace {

// Decodes one glyph of one to three bytes, which must not be empty. The lead byte gives its low
// five or four bits and each later byte six more: for E2 95 90 the value goes from 2 to 0x95 to
// 0x2550.
char32_t codePoint(std::string_view utf8Glyph) {
    const auto lead = static_cast<unsigned char>(utf8Glyph[0]);
    if (utf8Glyph.size() == 1)
        return lead;
    char32_t cp = lead & (utf8Glyph.size() == 2 ? 0x1F : 0x0F);
    for (std::size_t i = 1; i < utf8Glyph.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8Glyph[i]) & 0x3F);
    return cp;
}

// The low four bits are the foreground, the next three the background and the top bit the flag:
// 0xCF gives 15, 4 and true.
EmulatedTerminal::Colours expectedColours(std::uint8_t attribute) {
    return {attribute & 0x0F, (attribute >> 4) & 0x07, (attribute & 0x80) != 0};
}

// A terminal smaller than the screen keeps its last row for the notice of the size needed.
int screenRowsShown(const EmulatedTerminal& terminal) {
    // A 12 x 50 terminal shows 11 rows and a 25 x 79 one 24. One that is too narrow but has more
    // than 25 rows still shows all 25, since the notice has a row to spare.
    const bool small = terminal.rows() < Screen::rows || terminal.columns() < Screen::columns;
    return std::min(terminal.rows() - (small && terminal.rows() <= Screen::rows ? 1 : 0),
                    Screen::rows);
}

// Compares every cell the terminal has room for, the notice on a small terminal, and the cursor.
void expectShows(const EmulatedTerminal& terminal, const TerminalFrame& frame, bool utf8) {
    const int rows = screenRowsShown(terminal);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= std::min(terminal.columns(), Screen::columns); ++column) {
            const Cell& cell = frame.at(row, column);
            const char32_t glyph = utf8 ? codePoint(cp437Utf8(cell.character))
                                        : static_cast<char32_t>(cp437Ascii(cell.character));
            ASSERT_EQ(terminal.glyph(row, column), glyph)
                << "row " << row << " column " << column << " byte " << int(cell.character);
            ASSERT_EQ(terminal.colours(row, column), expectedColours(cell.attribute))
                << "row " << row << " column " << column << " attribute " << int(cell.attribute);
        }
    }
    if (terminal.rows() < Screen::rows || terminal.columns() < Screen::columns) {
        std::string notice = "kelvora needs 80 x 25 - this terminal is " +
                             std::to_string(terminal.columns()) + " x " +
                             std::to_string(terminal.rows());
        // Cut or padded to the full width: at 50 columns and 12 rows the text is 48 characters and
        // gets two spaces, which must be in reverse video too.
        notice.resize(static_cast<std::size_t>(terminal.columns()), ' ');
        ASSERT_EQ(terminal.rowText(terminal.rows()), notice);
        for (int column = 1; column <= terminal.columns(); ++column)
            ASSERT_TRUE(terminal.emphasis(terminal.rows(), column).reverse) << "column " << column;
    }
    const bool visible = frame.cursorShape != CursorShape::Hidden;
    EXPECT_EQ(terminal.cursorVisible(), visible);
    // The position is compared even when the cursor is hidden. It is held inside the part shown:
    // row 25 becomes 11 on a 12-row terminal, and column 81 becomes 80 even on a 132-column one.
    EXPECT_EQ(terminal.cursorRow(), std::min(frame.cursorRow, rows));
    EXPECT_EQ(terminal.cursorColumn(), std::min({frame.cursorColumn, 80, terminal.columns()}));
    // The shape is compared only for a visible cursor, as Hidden has no counterpart among the
    // terminal's shapes.
    if (visible) {
        EXPECT_EQ(terminal.cursorShape(), frame.cursorShape == CursorShape::Block ? 1 : 2);
    }
}

// Changes a few cells, sometimes a whole row or the whole screen, and the cursor.
void mutate(TerminalFrame& frame, std::mt19937& random) {
    // Out of ten values, one fills the screen, two scroll and seven change single cells, so small
    // changes are the usual case.
    const int kind = static_cast<int>(random() % 10);
    const auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    if (kind == 0) {
        const Cell fill{byte(), byte()};
        frame.cells.fill(fill);
    } else if (kind <= 2) {
        // A scroll of rows 14 to 23, as the echo of a stage does.
        for (int row = 14; row < 23; ++row)
            for (int column = 1; column <= Screen::columns; ++column)
                frame.at(row, column) = frame.at(row + 1, column);
        for (int column = 1; column <= Screen::columns; ++column)
            frame.at(23, column) = Cell{byte(), byte()};
    } else {
        // Between 0 and 11 cells; with 0 only the cursor can differ from the frame before.
        for (int n = static_cast<int>(random() % 12); n > 0; --n)
            frame.at(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80)) =
                Cell{byte(), byte()};
    }
    frame.cursorRow = 1 + static_cast<int>(random() % 25);
    // Runs to 81, one past the last column, to cover a cursor standing beyond a full row.
    frame.cursorColumn = 1 + static_cast<int>(random() % 81);
    frame.cursorShape = static_cast<CursorShape>(random() % 3);
}

struct SizeCase {
    int rows;
    int columns;
    bool utf8;
};

// Gives names such as 25x80Utf8, used both as the test name suffix and in failure messages.
std::string sizeCaseName(const SizeCase& c) {
    return std::to_string(c.rows) + "x" + std::to_string(c.columns) +
           (c.utf8 ? "Utf8" : "CodePage437");
}

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << sizeCaseName(c);
}

class RendererOnTerminal : public testing::TestWithParam<SizeCase> {};

TEST_P(RendererOnTerminal, ShowsEveryFrameExactly) {
    const SizeCase size = GetParam();
    // The fixed seed repeats the same frames on each run, so a failing step can be reached again.
    std::mt19937 random(4242);
    // Terminal and renderer live through all 150 frames, so anything left wrong by one frame is
    // still there to be caught after the next.
    EmulatedTerminal terminal(size.rows, size.columns);
    TerminalRenderer renderer(size.utf8);
    renderer.setSize(size.rows, size.columns);
    TerminalFrame frame;
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE(step);
        mutate(frame, random);
        std::string bytes;
        renderer.render(frame, 0, bytes);
        terminal.write(bytes);
        expectShows(terminal, frame, size.utf8);
        // An ASSERT inside expectShows() leaves only that function, so the loop has to stop itself
        // or each later step would fail as well.
        if (HasFatalFailure())
            return;
    }
}

// Covers an exact fit in both glyph modes, a larger terminal, one small both ways, and terminals
// just one column or one row short.
INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnTerminal,
                         testing::Values(SizeCase{25, 80, true}, SizeCase{25, 80, false},
                                         SizeCase{40, 132, true}, SizeCase{12, 50, true},
                                         SizeCase{25, 79, true}, SizeCase{24, 80, true}),
                         [](const auto& info) { return sizeCaseName(info.param); });

TEST(RendererOnTerminal, RedrawsEverythingAfterInvalidate) {
    EmulatedTerminal terminal(25, 80);
    TerminalRenderer renderer(true);
    TerminalFrame frame;
    frame.at(3, 33) = Cell{201, 9};
    std::string bytes;
    renderer.render(frame, 0, bytes);
    terminal.write(bytes);
    // Something else writes over the terminal (a command's output), then the renderer is told.
    terminal.write("\x1b[H\x1b[2Jgarbage\r\nmore");
    // The frame is unchanged, so without this call the renderer would have no reason to send again
    // the cells that the other output destroyed.
    renderer.invalidate();
    bytes.clear();
    renderer.render(frame, 0, bytes);
    terminal.write(bytes);
    expectShows(terminal, frame, true);
}

}  // namespace

}  // namespace kelvora
