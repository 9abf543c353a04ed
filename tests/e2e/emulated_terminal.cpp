/*
 * Wraps libvterm so that tests can read back what a terminal would show. Bytes passed to write()
 * are parsed at once, and during that call libvterm's callbacks update the cursor's visibility and
 * shape and the bell count. Cells and the cursor position are not cached but asked of libvterm on
 * each query. Callers count rows and columns from 1, libvterm from 0, so each query converts
 * between them.
 */
#include "tests/e2e/emulated_terminal.h"

#include <vterm.h>

#include <array>

namespace kelvora {

namespace {

// ANSI colour index to the screen's colour order; the mapping is its own inverse.
constexpr std::array<int, 8> screenColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The default test comes first because a default colour may be stored as RGB, which the next test
// would turn into -2. Bright colours keep their offset of 8: ANSI 9 gives 8 + screenColour[1] =
// 12.
int toScreenColour(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15)
        return -2;  // a colour the program never sends
    const int index = colour.indexed.idx;
    return index < 8 ? screenColour[index] : 8 + screenColour[index - 8];
}

}  // namespace

// The lead byte's high bits tell the sequence's length, and each later byte carries six bits.
// U+2550 takes the three-byte branch and gives E2 95 90.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

EmulatedTerminal::EmulatedTerminal(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    state_ = vterm_obtain_state(vterm_);
    // Static because libvterm keeps the pointer, not a copy, so the table must outlive every
    // instance. The lambda adapts libvterm's types to the plain int and void* of onTermProp, which
    // keep vterm.h out of the header.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks c{};
        c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
            return onTermProp(prop, value, user);
        };
        c.bell = onBell;
        return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
}

EmulatedTerminal::~EmulatedTerminal() {
    // Frees the screen and the state too, as both belong to vterm_.
    vterm_free(vterm_);
}

int EmulatedTerminal::onTermProp(int prop, void* value, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    const auto* v = static_cast<const VTermValue*>(value);
    if (prop == VTERM_PROP_CURSORVISIBLE)
        self->cursorVisible_ = v->boolean;
    else if (prop == VTERM_PROP_CURSORSHAPE)
        self->cursorShape_ = v->number;
    return 1;
}

int EmulatedTerminal::onBell(void* user) {
    ++static_cast<EmulatedTerminal*>(user)->bells_;
    return 1;
}

// A sequence split between two calls is still understood, since libvterm keeps its parser's state.
void EmulatedTerminal::write(std::string_view bytes) {
    vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void EmulatedTerminal::resize(int rows, int columns) {
    // These bound the loops of rowText() and text(), so they must change together with libvterm's
    // own size.
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
}

char32_t EmulatedTerminal::glyph(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

EmulatedTerminal::Colours EmulatedTerminal::colours(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return {toScreenColour(cell.fg, true), toScreenColour(cell.bg, false), cell.attrs.blink != 0};
}

std::string EmulatedTerminal::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column)
        text += utf8(glyph(row, column));
    return text;
}

std::string EmulatedTerminal::text() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row)
        text += rowText(row) + "\n";
    return text;
}

int EmulatedTerminal::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.row + 1;
}

int EmulatedTerminal::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col + 1;
}

}  // namespace kelvora
