#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvora {

/// Appends to `text` what the bytes of a list field stand for, as UTF-8: each byte as its code
/// page 437 character (byte 0 as U+2400, 1 to 31 and 127 as the screen's glyphs), the spaces at
/// the field's end left off. No control character comes out.
void appendFieldText(std::string& text, std::span<const char> field);

/// Fills `field` from the UTF-8 `text`: each character as its code page 437 byte (the characters
/// appendFieldText gives, and the control characters U+0000 to U+001F and U+007F as their own
/// bytes), then spaces to the field's width. Nothing when it fits; otherwise why not, in words
/// that follow the field's place: invalid UTF-8, a character the code page does not have, or
/// more characters than the field holds. The field is left unspecified then.
std::optional<std::string> fieldFromText(std::string_view text, std::span<char> field);

}  // namespace kelvora
