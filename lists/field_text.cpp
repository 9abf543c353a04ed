/*
 * Converts list fields between code page 437 bytes and UTF-8 text. On the way out, appendFieldText
 * drops the trailing spaces and turns each byte into its character. On the way in, fieldFromText
 * takes one character at a time from nextCharacter, looks up its byte with codePageByte and pads
 * the rest of the field, or returns the reason at the first fault.
 */
#include "lists/field_text.h"

#include <cstdint>

#include "core/cp437.h"

namespace kelvora {

namespace {

constexpr char space = ' ';

/// The character that starts at `text[at]`, moving `at` past it; nothing when the bytes there are
/// not well-formed UTF-8 (a stray continuation byte, a truncated or overlong sequence, a
/// surrogate, a value beyond U+10FFFF).
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t value = 0;
    // The range for the second byte only; later ones may be 0x80 to 0xBF. The narrower ranges set
    // below shut out overlong forms (E0, F0), surrogates (ED) and values past U+10FFFF (F4).
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3F);
    }
    at += length;
    return value;
}

/// "U+20AC (€)"; a character that does not print is shown by its number alone.
std::string characterName(char32_t character, std::string_view utf8) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string name = "U+";
    const int width = character > 0xFFFF ? 6 : 4;
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
        name += digits[(character >> shift) & 0xF];
    // U+0080 to U+009F are control characters, so they get no sample in brackets.
    if (character >= 0xA0)
        name += " (" + std::string(utf8) + ")";
    return name;
}

std::optional<std::uint8_t> codePageByte(char32_t character) {
    if (character < 32 || character == 127)
        return static_cast<std::uint8_t>(character);
    return cp437FromGraphic(character);
}

}  // namespace

void appendFieldText(std::string& text, std::span<const char> field) {
    std::size_t length = field.size();
    // Only the space byte is trimmed: a zero byte or 0xFF at the end stays and stops the trimming.
    while (length > 0 && field[length - 1] == space)
        --length;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte > 32 && byte < 127)
            text += field[i];
        else
            text += cp437Graphic(byte);
    }
}

std::optional<std::string> fieldFromText(std::string_view text, std::span<char> field) {
    std::size_t filled = 0;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const std::optional<char32_t> character = nextCharacter(text, at);
        // nextCharacter leaves `at` alone when it fails, and the place told is where the character
        // starts, counted from 1: C3 followed by `(` is byte 1, though the second byte is the
        // wrong one.
        if (!character)
            return "is not valid UTF-8 (byte " + std::to_string(start + 1) + " of the field)";
        const std::optional<std::uint8_t> byte = codePageByte(*character);
        if (!byte)
            return "holds " + characterName(*character, text.substr(start, at - start)) +
                   ", which code page 437 does not have";
        // Counting goes on past the field's width, without writing, so that the message can give
        // the full number and a fault further on is still found.
        if (characters++ < field.size())
            field[filled++] = static_cast<char>(*byte);
    }
    // Characters are compared with the width, not UTF-8 bytes: ten U+00E9 take 20 bytes of text
    // and fit a field of 10.
    if (characters > field.size())
        return std::to_string(characters) + " characters in code page 437, more than the " +
               std::to_string(field.size()) + " the field holds";
    for (; filled < field.size(); ++filled)
        field[filled] = space;
    return std::nullopt;
}

}  // namespace kelvora
