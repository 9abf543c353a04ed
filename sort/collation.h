#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvora {

/// The sort's collation weight of one byte: a-z and the code page 437 letters 128 to 165 as
/// their unaccented capitals, every other byte as itself.
std::uint8_t foldByte(std::uint8_t byte);

/// The first sixteen folded bytes as two big-endian numbers, zero padded. Two lines whose keys
/// differ compare as their keys do; only equal keys need compareLines.
struct FoldedKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend bool operator==(const FoldedKey&, const FoldedKey&) = default;
    friend bool operator<(const FoldedKey& a, const FoldedKey& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    }
};

/// The number of leading bytes a FoldedKey covers.
constexpr std::size_t foldedKeyBytes = 16;

FoldedKey foldedKey(std::string_view line);

/// Three-way comparison (negative, zero, positive) of two lines without their line ends: folded
/// bytes first, a line that is a folded prefix of the other first, ties in plain byte order.
/// `start` skips bytes known to be equal after folding (at most the shorter line's length).
int compareLines(std::string_view a, std::string_view b, std::size_t start = 0);

}  // namespace kelvora
