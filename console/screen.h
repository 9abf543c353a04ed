#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelvora {

/// One character cell: a code page 437 byte and its attribute
/// ((background mod 8) * 16 + foreground mod 16, plus 128 when blinking).
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 7;
    friend bool operator==(const Cell&, const Cell&) = default;
};

/// How the text cursor is shown.
enum class CursorShape : std::uint8_t { Hidden, Underline, Block };

/// The 80 x 25 text screen as plain data: cells, cursor, current colour and text window, with the
/// console's operations carried out exactly. No I/O: a display backend renders it.
/// Operations given a value out of range raise ErrorCode::IllegalFunctionCall and change nothing.
class Screen {
  public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    /// The start-up state: window rows 1 to 24, colour 7 on 0, cursor at 1,1 and hidden.
    Screen();

    /// Blanks all 25 rows in the current colour; cursor to row 1, column 1; window unchanged.
    void clearScreen();
    /// Blanks the window's rows in the current colour; cursor to column 1 of the window's top row.
    void clearWindow();
    /// Foreground 0 to 31 (16 and above blink), background 0 to 15.
    void setColor(int foreground, int background);
    /// Row inside the window or row 25; column 1 to 80.
    void locate(int row, int column);
    /// 1 <= top <= bottom <= 25; cursor to row top, column 1.
    void setWindow(int top, int bottom);
    /// Window becomes rows 1 to 25; cursor to row 1, column 1.
    void resetWindow();
    /// Writes one byte at the cursor: a glyph, or the effect of one of the ten control bytes.
    void writeChar(std::uint8_t byte);
    /// Writes every byte as writeChar would, taking runs of printable bytes in bulk.
    void writeText(std::string_view bytes);
    /// Writes as writeText would with the whole screen for a window, the way a program that
    /// knows nothing of the text window writes (the command interpreter): wrapping at column 80
    /// and scrolling all 25 rows. The window stays as it was.
    void writeTextOverWholeScreen(std::string_view bytes);
    /// Moves to column 1 of the next row, scrolling the window when the cursor is on its bottom row
    /// (or on row 25 outside the window).
    void writeLineEnd();
    /// Writes one byte at the cursor as its glyph, control bytes included (the answer editor
    /// shows typed control characters this way).
    void writeGlyph(std::uint8_t byte);
    /// What writing plain lines (no control byte, at most a row long), each followed by a line
    /// end, from column 1 of a row of the window leaves once the window has scrolled `scrolls`
    /// times, at least its height: every row of the window blank in the current colour but for
    /// `lastLines`, the last lines written, one fewer than the window's rows, oldest first, on the
    /// rows above its bottom one and `partial` (plain, not yet ended) on the bottom one, where the
    /// cursor stands after it.
    void showScrolledWindow(std::span<const std::string_view> lastLines, std::string_view partial,
                            std::uint64_t scrolls);
    /// Whether `bytes` holds no control byte: each would show as its glyph.
    static bool isPlain(std::string_view bytes);
    /// Puts the cursor anywhere on the screen, row 1 to 25 and column 1 to 81, whatever the
    /// window; for the answer editor, whose cells may lie outside it.
    void setCursor(int row, int column);

    int cursorRow() const { return row_; }
    /// 1 to 81; 81 means the row is full and the move to the next row is pending.
    int cursorColumn() const { return column_; }
    int windowTop() const { return top_; }
    int windowBottom() const { return bottom_; }
    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t attribute() const { return attribute_; }

    Cell cell(int row, int column) const {
        const int at = index(row, column);
        return Cell{characters_[at], attributes_[at]};
    }
    /// The text of a row, bytes only (80 of them).
    std::string rowText(int row) const;

    CursorShape cursorShape() const { return cursorShape_; }
    void setCursorShape(CursorShape shape);

    void beep();
    /// Beeps requested (byte 7, the editor) since start; a display sounds the ones it has not yet.
    std::uint64_t beepCount() const { return beeps_; }

    /// Grows with every change of cells, cursor, cursor shape or pending beeps; lets a renderer
    /// skip unchanged frames.
    std::uint64_t version() const { return version_; }
    /// How many times the window has scrolled; lets the answer editor follow its cells.
    std::uint64_t scrollCount() const { return scrolls_; }
    /// How many line ends have been written since start; lets a progress report count the
    /// entries a stage echoes, one line each.
    std::uint64_t lineEndCount() const { return lineEnds_; }

  private:
    /// Where the cell of `row` and `column` is kept in both planes: a row's 80 cells lie together,
    /// in the place its slot names.
    int index(int row, int column) const { return rowSlot_[row - 1] * columns + (column - 1); }
    void blankRows(int first, int last);
    void scrollWindow();
    void putPrintable(std::uint8_t byte);
    void writeControl(std::uint8_t byte);
    void writeTab();
    bool inWindow(int row) const { return row >= top_ && row <= bottom_; }

    /// The cells as two planes, bytes and attributes, so that a run of text is one copy and one
    /// fill.
    std::array<std::uint8_t, rows * columns> characters_{};
    std::array<std::uint8_t, rows * columns> attributes_{};
    /// For each row (by number less one), which 80 cells of the planes hold it: scrolling the
    /// window turns its rows' slots round instead of moving cells.
    std::array<std::uint8_t, rows> rowSlot_{};
    int row_ = 1;
    int column_ = 1;
    int top_ = 1;
    int bottom_ = 24;
    int foreground_ = 7;
    int background_ = 0;
    std::uint8_t attribute_ = 7;
    CursorShape cursorShape_ = CursorShape::Hidden;
    std::uint64_t beeps_ = 0;
    std::uint64_t version_ = 0;
    std::uint64_t scrolls_ = 0;
    std::uint64_t lineEnds_ = 0;
};

}  // namespace kelvora
