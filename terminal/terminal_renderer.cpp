#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <cstring>

#include "core/cp437.h"

namespace kelvora {

namespace {

// The screen's colour order (blue, green, cyan, red, magenta, brown, grey) to ANSI's (red, green,
// yellow, blue, magenta, cyan, white): red and blue swap places, and so do cyan and brown.
constexpr std::array<int, 8> ansiColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Green, cyan, brown and light grey: the backgrounds on which dark text is still readable.
bool lightBackground(int background) {
    return background == 2 || background == 3 || background == 6 || background == 7;
}

void appendNumber(std::string& out, int n) {
    if (n >= 10)
        appendNumber(out, n / 10);
    out += static_cast<char>('0' + n % 10);
}

// DECSCUSR styles: 4 steady underline, 2 steady block, 0 the terminal's default.
int cursorStyle(CursorShape shape) {
    return shape == CursorShape::Block ? 2 : shape == CursorShape::Underline ? 4 : 0;
}

}  // namespace

TerminalFrame TerminalFrame::of(const Screen& screen) {
    TerminalFrame frame;
    for (int row = 1; row <= Screen::rows; ++row)
        for (int column = 1; column <= Screen::columns; ++column)
            frame.at(row, column) = screen.cell(row, column);
    frame.cursorRow = screen.cursorRow();
    frame.cursorColumn = screen.cursorColumn();
    frame.cursorShape = screen.cursorShape();
    return frame;
}

void TerminalRenderer::setSize(int rows, int columns) {
    rows = std::max(rows, 1);
    columns = std::max(columns, 1);
    if (rows != terminalRows_ || columns != terminalColumns_)
        invalidate();
    terminalRows_ = rows;
    terminalColumns_ = columns;
    rows_ = std::min(rows, Screen::rows);
    columns_ = std::min(columns, Screen::columns);
    // The notice takes the terminal's last row, which may be one of the screen's.
    if (tooSmall() && rows <= Screen::rows)
        rows_ = rows - 1;
}

void TerminalRenderer::drawSizeNotice(std::string& out) {
    std::string text = "kelvora needs 80 x 25 - this terminal is ";
    appendNumber(text, terminalColumns_);
    text += " x ";
    appendNumber(text, terminalRows_);
    text.resize(static_cast<std::size_t>(terminalColumns_), ' ');
    moveTo(terminalRows_, 1, out);
    out += "\x1b[0;7m";  // reverse video
    out += text;
    attribute_ = -1;
    // The last column written leaves the cursor waiting to wrap: its place is unknown.
    column_ = 0;
}

void TerminalRenderer::invalidate() {
    valid_ = false;
}

void TerminalRenderer::moveTo(int row, int column, std::string& out) {
    if (row == row_ && column == column_)
        return;
    out += "\x1b[";  // CUP
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
    row_ = row;
    column_ = column;
}

void TerminalRenderer::setAttribute(std::uint8_t attribute, std::string& out) {
    if (attribute == attribute_)
        return;
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    // SGR: reset, then foreground (30-37, bright 90-97) and background (40-47), or without colour
    // bold (1) and reverse video (7); blink (5).
    out += "\x1b[0";
    if (colour_) {
        out += ';';
        appendNumber(out, (foreground < 8 ? 30 : 90) + ansiColour[foreground & 7]);
        out += ';';
        appendNumber(out, 40 + ansiColour[background]);
    } else {
        if (foreground >= 8)
            out += ";1";
        if (lightBackground(background))
            out += ";7";
    }
    if (attribute & 0x80)
        out += ";5";
    out += 'm';
    attribute_ = attribute;
}

void TerminalRenderer::placeCursor(const TerminalFrame& frame, std::string& out) {
    // Column 81 (row full) shows on column 80.
    moveTo(std::min(frame.cursorRow, std::max(rows_, 1)),
           std::min({frame.cursorColumn, Screen::columns, columns_}), out);
}

void TerminalRenderer::render(const TerminalFrame& frame, int beeps, std::string& out) {
    const std::size_t start = out.size();
    const bool all = !valid_;
    if (all) {
        // Default colours, cursor home, erase the display (ED 2), cursor hidden (DECTCEM).
        out += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
        attribute_ = -1;
        row_ = 1;
        column_ = 1;
        cursorVisible_ = false;
        if (tooSmall())
            drawSizeNotice(out);
    }
    for (int row = 1; row <= rows_; ++row) {
        const Cell* next = &frame.at(row, 1);
        Cell* shown = &shown_.at(row, 1);
        if (!all && std::equal(next, next + columns_, shown))
            continue;
        for (int column = 1; column <= columns_; ++column) {
            const Cell& cell = next[column - 1];
            if (!all && cell == shown[column - 1])
                continue;
            if (cursorVisible_) {
                out += "\x1b[?25l";
                cursorVisible_ = false;
            }
            moveTo(row, column, out);
            setAttribute(cell.attribute, out);
            if (utf8_)
                out += cp437Utf8(cell.character);
            else
                out += cp437Ascii(cell.character);
            shown[column - 1] = cell;
            // After the last column the terminal's cursor waits to wrap: its place is unknown.
            column_ = column < columns_ ? column + 1 : 0;
        }
    }
    const bool cellsDrawn = out.size() != start;
    const bool visible = frame.cursorShape != CursorShape::Hidden;
    if (cellsDrawn || visible != cursorVisible_ || frame.cursorRow != shown_.cursorRow ||
        frame.cursorColumn != shown_.cursorColumn || frame.cursorShape != shown_.cursorShape) {
        placeCursor(frame, out);
        if (visible) {
            const int style = cursorStyle(frame.cursorShape);
            if (cursorShapes_ && style != cursorStyle_) {
                out += "\x1b[";  // DECSCUSR
                appendNumber(out, style);
                out += " q";
                cursorStyle_ = style;
            }
            if (!cursorVisible_)
                out += "\x1b[?25h";
        } else if (cursorVisible_) {
            out += "\x1b[?25l";
        }
        cursorVisible_ = visible;
    }
    shown_.cursorRow = frame.cursorRow;
    shown_.cursorColumn = frame.cursorColumn;
    shown_.cursorShape = frame.cursorShape;
    valid_ = true;
    out.append(static_cast<std::size_t>(std::max(beeps, 0)), '\a');
}

}  // namespace kelvora
