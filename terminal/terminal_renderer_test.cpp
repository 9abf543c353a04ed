#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora {

namespace {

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
    EXPECT_EQ(render(renderer, frame), "\x1b[10;68Hyz\x1b[1;1H");
    EXPECT_EQ(render(renderer, frame), "");
}

TEST(TerminalRenderer, MapsColoursToAnsi) {
    struct Case {
        std::uint8_t attribute;
        const char* sgr;
    };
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
    EXPECT_EQ(render(renderer, frame), "\x1b[10;67H\x1b[4 q\x1b[?25h");
    frame.cursorShape = CursorShape::Block;
    EXPECT_EQ(render(renderer, frame), "\x1b[2 q");
    frame.cursorColumn = 81;  // row full: shown on column 80
    EXPECT_EQ(render(renderer, frame), "\x1b[10;80H");
    frame.cursorShape = CursorShape::Hidden;
    EXPECT_EQ(render(renderer, frame), "\x1b[?25l");
    // Drawing with the cursor visible hides it first and shows it after; the shape stays.
    frame.cursorShape = CursorShape::Underline;
    render(renderer, frame);
    frame.at(1, 1) = Cell{'q', 7};
    EXPECT_EQ(render(renderer, frame), "\x1b[?25l\x1b[1;1Hq\x1b[10;80H\x1b[?25h");
}

TEST(TerminalRenderer, BeepsAreBells) {
    TerminalRenderer renderer(true);
    TerminalFrame frame;
    render(renderer, frame);
    EXPECT_EQ(render(renderer, frame, 3), "\a\a\a");
}

TEST(TerminalRenderer, StandInsWithoutUtf8) {
    TerminalRenderer renderer(false);
    TerminalFrame frame;
    render(renderer, frame);
    frame.at(3, 33) = Cell{201, 9};
    frame.at(3, 34) = Cell{205, 9};
    frame.at(3, 35) = Cell{0, 9};
    EXPECT_EQ(render(renderer, frame), "\x1b[3;33H\x1b[0;94;40m+= \x1b[1;1H");
}

TEST(TerminalRenderer, ClipsToASmallTerminal) {
    TerminalRenderer renderer(true);
    renderer.setSize(10, 40);
    TerminalFrame frame;
    frame.at(5, 41) = Cell{'a', 7};
    frame.at(11, 1) = Cell{'b', 7};
    frame.cursorRow = 20;
    frame.cursorColumn = 60;
    const std::string out = render(renderer, frame);
    EXPECT_EQ(out.find('a'), std::string::npos);
    EXPECT_EQ(out.find('b'), std::string::npos);
    EXPECT_TRUE(out.ends_with("\x1b[10;40H"));
    frame.at(5, 41) = Cell{'c', 7};
    EXPECT_EQ(render(renderer, frame), "");
}

}  // namespace

}  // namespace kelvora
