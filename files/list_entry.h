#pragma once

#include <array>

/// One 96-byte record of a list file. Every byte of a field is data.
struct ListEntry {
    std::array<char, 30> firstText{};
    std::array<char, 30> secondText{};
    std::array<char, 36> sortText{};
};
static_assert(sizeof(ListEntry) == 96, "a list file record is 96 bytes");
