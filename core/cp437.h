#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvora {

/// The glyph of a code page 437 byte as UTF-8. Byte 0 is a blank.
std::string_view cp437Utf8(std::uint8_t byte);

/// A plain ASCII stand-in for the glyph of a code page 437 byte, for terminals that cannot show
/// UTF-8: box lines become + - | and =, accented letters lose their accents, the rest a close
/// character or '?'.
char cp437Ascii(std::uint8_t byte);

/// The code page 437 byte from 128 to 255 whose glyph is `codePoint`, if there is one. Only the
/// upper half maps back: the glyphs of the control bytes would turn typed symbols into control
/// keys.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint);

/// The character that stands for a code page 437 byte in text, as UTF-8: its glyph as the screen
/// shows it, except byte 0, which is U+2400 (the symbol for null) rather than a blank. Each of
/// the 256 bytes has a character of its own, and none is a control character.
std::string_view cp437Graphic(std::uint8_t byte);

/// The byte whose character cp437Graphic gives is `codePoint`, for every byte: 32 to 126 as
/// themselves, the glyphs of 1 to 31, of 127 and of 128 to 255, and U+2400 for 0. Nothing for a
/// character the code page does not show.
std::optional<std::uint8_t> cp437FromGraphic(char32_t codePoint);

}  // namespace kelvora
