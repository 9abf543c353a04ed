/*
 * Translates a line byte by byte, with its final line feed set aside first so that it is not
 * turned into ^J.
 */
#include "app/terminal_text.h"

#include <cstdint>

#include "core/cp437.h"

namespace kelvora {

std::string terminalText(std::string_view line, bool utf8) {
    const bool endsLine = line.ends_with('\n');
    if (endsLine)
        line.remove_suffix(1);
    std::string text;
    text.reserve(line.size() + 8);
    for (const char c : line) {
        // Where char is signed, 0x82 would be negative and count as a control byte without this
        // cast.
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 32) {
            text += '^';
            text += static_cast<char>(byte + 64);
        } else if (byte < 127) {
            text += c;
        } else if (utf8) {
            text += cp437Utf8(byte);
        } else {
            text += cp437Ascii(byte);
        }
    }
    if (endsLine)
        text += '\n';
    return text;
}

}  // namespace kelvora
