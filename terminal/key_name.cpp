/*
 * Turns a Key into text for people. keyName() builds the text itself for the kinds that carry a
 * value, a character byte or a function key number, and leaves the others to the fixed names in
 * namedKey().
 */
#include "terminal/key_name.h"

namespace kelvora {

namespace {

const char* namedKey(Key::Kind kind) {
    switch (kind) {
        case Key::Kind::Enter:
            return "Enter";
        case Key::Kind::Backspace:
            return "Backspace";
        case Key::Kind::Delete:
            return "Del";
        case Key::Kind::Left:
            return "Left";
        case Key::Kind::Right:
            return "Right";
        case Key::Kind::Up:
            return "Up";
        case Key::Kind::Down:
            return "Down";
        case Key::Kind::Home:
            return "Home";
        case Key::Kind::End:
            return "End";
        case Key::Kind::CtrlLeft:
            return "Ctrl+Left";
        case Key::Kind::CtrlRight:
            return "Ctrl+Right";
        case Key::Kind::CtrlHome:
            return "Ctrl+Home";
        case Key::Kind::CtrlEnd:
            return "Ctrl+End";
        case Key::Kind::PageUp:
            return "PgUp";
        case Key::Kind::PageDown:
            return "PgDn";
        case Key::Kind::Escape:
            return "Esc";
        case Key::Kind::Tab:
            return "Tab";
        case Key::Kind::Insert:
            return "Ins";
        // Char and Function are listed although keyName() handles them first: with no default
        // label, a compiler can warn when a new kind lacks a name.
        case Key::Kind::Char:
        case Key::Kind::Function:
        case Key::Kind::Other:
            break;
    }
    return "another key (beeps)";
}

}  // namespace

std::string keyName(const Key& key) {
    // Built by appending: GCC 12 warns falsely about "literal" + std::string at -O3.
    std::string name;
    switch (key.kind) {
        case Key::Kind::Char:
            if (key.byte < 32) {
                name += "Ctrl+";
                // Control bytes lie 64 below their letter, and '@' is 64: byte 3 gives 67, 'C',
                // and byte 0 gives '@' itself.
                name += static_cast<char>('@' + key.byte);
            } else if (key.byte < 127) {
                name += '\'';
                name += static_cast<char>(key.byte);
                name += '\'';
            } else {
                // 127 and above share this one word, so only the number added below tells them
                // apart.
                name += "character";
            }
            name += " (";
            name += std::to_string(key.byte);
            name += ')';
            return name;
        case Key::Kind::Function:
            name += 'F';
            name += std::to_string(key.number);
            return name;
        default:
            return namedKey(key.kind);
    }
}

}  // namespace kelvora
