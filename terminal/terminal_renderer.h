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
/// top-left, clipped to the terminal's size.
class TerminalRenderer {
  public:
    /// `utf8`: glyphs as UTF-8, else as ASCII stand-ins.
    explicit TerminalRenderer(bool utf8) : utf8_(utf8) {}

    /// The terminal's size; cells beyond it are not drawn.
    void setSize(int rows, int columns);
    /// The terminal shows something unknown: the next frame clears it and draws every cell.
    void invalidate();
    /// Appends to `out` what brings the terminal to `frame`, the cursor last, then `beeps` BELs.
    /// Appends nothing when the terminal shows the frame already.
    void render(const TerminalFrame& frame, int beeps, std::string& out);
    /// Appends what leaves the terminal to the shell or to a command: default colours, the
    /// terminal's default cursor shape, visible at the frame's cursor.
    void release(const TerminalFrame& frame, std::string& out);

  private:
    void moveTo(int row, int column, std::string& out);
    void setAttribute(std::uint8_t attribute, std::string& out);
    void placeCursor(const TerminalFrame& frame, std::string& out);

    bool utf8_;
    int rows_ = Screen::rows;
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
