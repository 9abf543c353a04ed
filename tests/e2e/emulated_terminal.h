#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace kelvora {

/// A terminal emulator in process: bytes a program writes go in, the cells it shows come out.
class EmulatedTerminal {
  public:
    /// The colours of a cell as the program's screen numbers them (0 black, 1 blue, ... 15
    /// bright white); -1 for the terminal's default colour.
    struct Colours {
        int foreground;
        int background;
        bool blink;
        friend bool operator==(const Colours&, const Colours&) = default;
    };

    EmulatedTerminal(int rows, int columns);
    ~EmulatedTerminal();
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    void write(std::string_view bytes);
    void resize(int rows, int columns);

    /// The code point shown at a cell (rows and columns from 1); a blank for an empty cell.
    char32_t glyph(int row, int column) const;
    Colours colours(int row, int column) const;
    /// The row's glyphs as UTF-8, all columns.
    std::string rowText(int row) const;
    /// The whole screen, rows joined by newlines (for failure messages).
    std::string text() const;

    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    /// 1 block, 2 underline, 3 bar (libvterm's numbering); 0 before the program set one.
    int cursorShape() const { return cursorShape_; }
    int bells() const { return bells_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

  private:
    static int onTermProp(int prop, void* value, void* user);
    static int onBell(void* user);

    int rows_;
    int columns_;
    VTerm* vterm_;
    VTermScreen* screen_;
    VTermState* state_;
    bool cursorVisible_ = true;
    int cursorShape_ = 0;
    int bells_ = 0;
};

/// UTF-8 of one code point.
std::string utf8(char32_t codePoint);

}  // namespace kelvora
