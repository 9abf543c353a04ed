#pragma once

#include <string>
#include <string_view>

namespace kelvora {

/// `c` with a to z made A to Z; every other byte as it is.
constexpr char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// `text` with a to z made A to Z.
std::string upperAscii(std::string_view text);

/// The same length and the same bytes once a to z are made A to Z.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace kelvora
