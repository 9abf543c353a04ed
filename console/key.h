#pragma once

#include <cstdint>

namespace kelvora {

/// One key press as the answer editor sees it. Keys that produce a byte (letters, digits,
/// characters above 127 and the control bytes of Ctrl+letter) are `Kind::Char`; the editor gives
/// the control bytes their Ctrl-letter meaning. The other kinds are keys that have no byte.
struct Key {
    enum class Kind : std::uint8_t {
        Char,
        Enter,
        Backspace,
        Delete,
        Left,
        Right,
        Up,
        Down,
        Home,
        End,
        CtrlLeft,
        CtrlRight,
        CtrlHome,
        CtrlEnd,
        PageUp,
        PageDown,
        Escape,
        Tab,
        Insert,
        Function,  ///< F1 to F12 without modifiers; `number` says which
        Other,     ///< any key the editor answers with the beep (Alt+letter, Shift+F5, ...)
    };

    Kind kind = Kind::Other;
    std::uint8_t byte = 0;    ///< the character for `Kind::Char`
    std::uint8_t number = 0;  ///< 1 to 12 for `Kind::Function`

    static constexpr Key character(std::uint8_t b) { return Key{Kind::Char, b, 0}; }
    static constexpr Key named(Kind k) { return Key{k, 0, 0}; }
    static constexpr Key function(std::uint8_t n) { return Key{Kind::Function, 0, n}; }

    friend constexpr bool operator==(const Key&, const Key&) = default;
};

}  // namespace kelvora
