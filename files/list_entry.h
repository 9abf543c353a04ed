#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kelvora {

/// One 96-byte record of a list file. Every byte of a field is data.
struct ListEntry {
    std::array<char, 30> firstText{};
    std::array<char, 30> secondText{};
    std::array<char, 36> sortText{};
};
static_assert(sizeof(ListEntry) == 96, "a list file record is 96 bytes");

/// A field's bytes, all of them, as text.
template <std::size_t width>
std::string_view fieldText(const std::array<char, width>& field) {
    return {field.data(), width};
}

}  // namespace kelvora
