#pragma once

#include <array>
#include <string>

#include "console/screen.h"

namespace kelvora {

/// What the terminal is to show: the screen's cells and its cursor.
struct TerminalFrame {
    std::array<Cell, Screen::rows * Screen::columns> cells{};
    int cursorRow = 1;
    int cursorColumn = 1;  ///< 1 to 81, as the screen keeps it
    CursorShape cursorShape = CursorShape::Hidden;

    static TerminalFrame of(const Screen& screen);
    Cell& at(int row, int column) { return cells[(row - 1) * Screen::columns + column - 1]; }
    const Cell& at(int row, int column) const {
        return cells[(row - 1) * Screen::columns + column - 1];
    }
};

/// Turns frames into the escape sequences that bring a terminal from what it shows to the next
/// frame. Keeps a copy of what the terminal shows, so only changed cells are sent. Draws at the
/// top-left, clipped to the terminal's size; a terminal smaller than the screen shows on its last
/// row, in reverse video, "kelvora needs 80 x 25 - this terminal is W x H".
class TerminalRenderer {
  public:
    /// `utf8`: glyphs as UTF-8, else as ASCII stand-ins. Without `colour` no colour code is sent:
    /// a bright foreground shows as bold and a light background as reverse video. Without
    /// `cursorShapes` the cursor is shown and hidden but its shape never set (DECSCUSR).
    explicit TerminalRenderer(bool utf8, bool colour = true, bool cursorShapes = true)
        : utf8_(utf8), colour_(colour), cursorShapes_(cursorShapes) {}

    /// The terminal's size; cells beyond it are not drawn. A new size redraws everything.
    void setSize(int rows, int columns);
    /// The terminal shows something unknown: the next frame clears it and draws every cell.
    void invalidate();
    /// Appends to `out` what brings the terminal to `frame`, the cursor last, then `beeps` BELs.
    /// Appends nothing when the terminal shows the frame already.
    void render(const TerminalFrame& frame, int beeps, std::string& out);

  private:
    void moveTo(int row, int column, std::string& out);
    void setAttribute(std::uint8_t attribute, std::string& out);
    void placeCursor(const TerminalFrame& frame, std::string& out);
    bool tooSmall() const {
        return terminalRows_ < Screen::rows || terminalColumns_ < Screen::columns;
    }
    /// The notice of the size needed, across the terminal's last row.
    void drawSizeNotice(std::string& out);

    bool utf8_;
    bool colour_;
    bool cursorShapes_;
    int terminalRows_ = Screen::rows;
    int terminalColumns_ = Screen::columns;
    int rows_ = Screen::rows;  ///< the screen's rows that are drawn
    int columns_ = Screen::columns;
    bool valid_ = false;  ///< `shown_` is what the terminal shows
    TerminalFrame shown_;
    int attribute_ = -1;  ///< the terminal's current SGR state as an attribute; -1 unknown
    int row_ = 0;         ///< the terminal's cursor; 0 unknown
    int column_ = 0;
    bool cursorVisible_ = true;  ///< as the terminal was handed over to us
    int cursorStyle_ = -1;       ///< last DECSCUSR sent; -1 none
};

}  // namespace kelvora
