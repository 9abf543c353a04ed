/*
 * Feeds frames to a TerminalRenderer and checks the escape sequences it appends, mostly byte for
 * byte. The renderer remembers what the terminal shows, so a test usually renders once to get the
 * clearing of the first frame out of the way, edits the same frame and compares the difference.
 * The order of the render calls therefore matters: each expected string depends on the cursor,
 * attribute and shape the calls before it left behind.
 */
#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kelvora {

namespace {

// The string starts empty on each call, so the result is what this one frame added; the state
// carried between frames lives in the renderer.
std::string render(TerminalRenderer& renderer, const TerminalFrame& frame, int beeps = 0) {
    std::string out;
    renderer.render(frame, beeps, out);
    return out;
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
    TerminalRenderer renderer(true);
    TerminalFrame frame;
    const std::string first = render(renderer, frame);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);  // the first frame clears
    EXPECT_EQ(render(renderer, frame), "");

    frame.at(10, 67) = Cell{'x', 15};
    // Cursor hidden already: move, colour, glyph, cursor back to its place.
    EXPECT_EQ(render(renderer, frame), "\x1b[10;67H\x1b[0;97;40mx\x1b[1;1H");
    frame.at(10, 68) = Cell{'y', 15};
    frame.at(10, 69) = Cell{'z', 15};
    // One move serves both cells, as writing y leaves the cursor on column 69, where z goes. No
    // colour code is sent because attribute 15 is still set from the x.
    EXPECT_EQ(render(renderer, frame), "\x1b[10;68Hyz\x1b[1;1H");
    EXPECT_EQ(render(renderer, frame), "");
}

TEST(TerminalRenderer, MapsColoursToAnsi) {
    struct Case {
        std::uint8_t attribute;
        const char* sgr;
    };
    // Worked through for 0x9E: foreground 14 is bright, 90 + 3 = 93; background 1 becomes 40 + 4 =
    // 44; the top bit adds the 5 for blink.
    const Case cases[] = {
        {0x07, "\x1b[0;37;40m"}, {0x01, "\x1b[0;34;40m"},   {0x03, "\x1b[0;36;40m"},
        {0x04, "\x1b[0;31;40m"}, {0x06, "\x1b[0;33;40m"},   {0x09, "\x1b[0;94;40m"},
        {0x0B, "\x1b[0;96;40m"}, {0x0C, "\x1b[0;91;40m"},   {0x0E, "\x1b[0;93;40m"},
        {0x08, "\x1b[0;90;40m"}, {0x71, "\x1b[0;34;47m"},   {0x16, "\x1b[0;33;44m"},
        {0x4B, "\x1b[0;96;41m"}, {0x9E, "\x1b[0;93;44;5m"}, {0x8F, "\x1b[0;97;40;5m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        TerminalRenderer renderer(true);
        TerminalFrame frame;
        // Filling with attribute 0 leaves that one set after the first frame. It is not among the
        // cases, so each case must send its own colour code.
        frame.cells.fill(Cell{' ', 0x00});
        render(renderer, frame);
        frame.at(5, 5) = Cell{'A', c.attribute};
        EXPECT_EQ(render(renderer, frame), std::string("\x1b[5;5H") + c.sgr + "A\x1b[1;1H");
    }
}

// Without colour codes every text stays readable: bright foregrounds bold, the light backgrounds
// (green, cyan, brown, grey) in reverse video, blink kept.
TEST(TerminalRenderer, WithoutColourBoldAndReverse) {
    struct Case {
        std::uint8_t attribute;
        const char* sgr;
    };
    // 0x6E has bright foreground 14 and light background 6, hence both 1 and 7; 0x47 has neither,
    // so only the reset remains. 0xF0 keeps its blink beside the reverse video of background 7.
    const Case cases[] = {
        {0x07, "\x1b[0m"},   {0x0F, "\x1b[0;1m"},   {0x08, "\x1b[0;1m"},   {0x1F, "\x1b[0;1m"},
        {0x71, "\x1b[0;7m"}, {0x2A, "\x1b[0;1;7m"}, {0x30, "\x1b[0;7m"},   {0x6E, "\x1b[0;1;7m"},
        {0x47, "\x1b[0m"},   {0x57, "\x1b[0m"},     {0x8C, "\x1b[0;1;5m"}, {0xF0, "\x1b[0;7;5m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        TerminalRenderer renderer(true, false);
        TerminalFrame frame;
        frame.cells.fill(Cell{' ', 0x00});
        render(renderer, frame);
        frame.at(5, 5) = Cell{'A', c.attribute};
        EXPECT_EQ(render(renderer, frame), std::string("\x1b[5;5H") + c.sgr + "A\x1b[1;1H");
    }
}

TEST(TerminalRenderer, CursorShapeAndPlace) {
    TerminalRenderer renderer(true);
    TerminalFrame frame;
    render(renderer, frame);
    frame.cursorRow = 10;
    frame.cursorColumn = 67;
    frame.cursorShape = CursorShape::Underline;
    // The cursor is moved and shaped before it is shown, so it does not appear at the old place or
    // in the old shape.
    EXPECT_EQ(render(renderer, frame), "\x1b[10;67H\x1b[4 q\x1b[?25h");
    frame.cursorShape = CursorShape::Block;
    // Place and visibility are unchanged, so the style is sent alone.
    EXPECT_EQ(render(renderer, frame), "\x1b[2 q");
    frame.cursorColumn = 81;  // row full: shown on column 80
    EXPECT_EQ(render(renderer, frame), "\x1b[10;80H");
    frame.cursorShape = CursorShape::Hidden;
    EXPECT_EQ(render(renderer, frame), "\x1b[?25l");
    // Drawing with the cursor visible hides it first and shows it after; the shape stays.
    frame.cursorShape = CursorShape::Underline;
    // Brings the cursor back as an underline, still on column 80; the output is of no interest
    // here.
    render(renderer, frame);
    frame.at(1, 1) = Cell{'q', 7};
    // Neither a colour nor a shape code appears: attribute 7 is still set from the first frame,
    // and style 4 was the last one sent.
    EXPECT_EQ(render(renderer, frame), "\x1b[?25l\x1b[1;1Hq\x1b[10;80H\x1b[?25h");
}

TEST(TerminalRenderer, NoCursorShapeWhereTheTerminalCannotSetIt) {
    TerminalRenderer renderer(true, true, false);
    TerminalFrame frame;
    render(renderer, frame);
    frame.cursorRow = 10;
    frame.cursorColumn = 67;
    frame.cursorShape = CursorShape::Underline;
    EXPECT_EQ(render(renderer, frame), "\x1b[10;67H\x1b[?25h");
    frame.cursorShape = CursorShape::Block;
    // The changed shape makes the renderer look at the cursor again, but it is already visible and
    // in place, so nothing is left to send.
    EXPECT_EQ(render(renderer, frame), "");
    frame.cursorShape = CursorShape::Hidden;
    EXPECT_EQ(render(renderer, frame), "\x1b[?25l");
}

TEST(TerminalRenderer, BeepsAreBells) {
    TerminalRenderer renderer(true);
    TerminalFrame frame;
    render(renderer, frame);
    // The frame is unchanged, so the bells are the whole output: beeps do not depend on anything
    // being drawn.
    EXPECT_EQ(render(renderer, frame, 3), "\a\a\a");
}

TEST(TerminalRenderer, StandInsWithoutUtf8) {
    TerminalRenderer renderer(false);
    TerminalFrame frame;
    render(renderer, frame);
    frame.at(3, 33) = Cell{201, 9};
    frame.at(3, 34) = Cell{205, 9};
    frame.at(3, 35) = Cell{0, 9};
    // Three neighbouring cells of one attribute need one move and one colour code. Character 0
    // comes out as a space, so it still covers its cell.
    EXPECT_EQ(render(renderer, frame), "\x1b[3;33H\x1b[0;94;40m+= \x1b[1;1H");
}

// A smaller terminal shows the rows and columns that fit above its last row, which holds the
// notice of the size needed.
TEST(TerminalRenderer, ClipsToASmallTerminal) {
    TerminalRenderer renderer(true);
    // Ten rows leave nine for the screen, as the notice takes row 10. The '#' in column 61 is past
    // the right edge and the '@' lies under the notice.
    renderer.setSize(10, 60);
    TerminalFrame frame;
    frame.at(5, 61) = Cell{'#', 7};
    frame.at(10, 1) = Cell{'@', 7};
    frame.cursorRow = 20;
    frame.cursorColumn = 70;
    const std::string out = render(renderer, frame);
    EXPECT_EQ(out.find('#'), std::string::npos);
    EXPECT_EQ(out.find('@'), std::string::npos);
    const std::string notice = "kelvora needs 80 x 25 - this terminal is 60 x 10";
    // The notice is 48 characters long, so 12 spaces fill it up to the terminal's 60 columns in
    // reverse video.
    EXPECT_NE(out.find("\x1b[10;1H\x1b[0;7m" + notice + std::string(12, ' ')), std::string::npos)
        << out;
    // Cursor 20, 70 is clamped to the last drawn row and column. The move is sent even though the
    // last cell was written there, because the cursor's place is unknown after the last column.
    EXPECT_TRUE(out.ends_with("\x1b[9;60H"));
    frame.at(5, 61) = Cell{'%', 7};
    frame.at(10, 1) = Cell{'&', 7};
    // Changes to clipped cells are not compared, so they cost no output.
    EXPECT_EQ(render(renderer, frame), "");
}

TEST(TerminalRenderer, NoticeGoesWhenTheTerminalIsLargeEnough) {
    TerminalRenderer renderer(true);
    TerminalFrame frame;
    // Neighbouring entries must differ: setSize() asks for a full redraw only when the size
    // changes. One missing row or column is enough for the notice, even at 30 rows, and the last
    // entry returns to a size that fits.
    for (const auto& [rows, columns, notice] : {std::tuple{25, 80, false},
                                                {24, 80, true},
                                                {25, 79, true},
                                                {30, 132, false},
                                                {30, 79, true},
                                                {25, 80, false}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        renderer.setSize(rows, columns);
        const std::string out = render(renderer, frame);
        EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "a new size redraws everything";
        EXPECT_EQ(out.find("kelvora needs 80 x 25") != std::string::npos, notice);
    }
    // Narrower than the notice: it is cut at the last column.
    renderer.setSize(5, 30);
    // The first 30 characters end at "this t"; the escape right after them, the move to the first
    // cell, proves that the text was cut there.
    EXPECT_NE(render(renderer, frame).find("\x1b[5;1H\x1b[0;7mkelvora needs 80 x 25 - this t\x1b"),
              std::string::npos);
}

}  // namespace

}  // namespace kelvora
