#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvora {

/// The sort's collation weight of one byte: a-z and the code page 437 letters 128 to 165 as
/// their unaccented capitals, every other byte as itself.
std::uint8_t foldByte(std::uint8_t byte);

/// The first 32 folded bytes as four big-endian numbers, zero padded. Two lines whose keys differ
/// compare as their keys do; only equal keys need compareLines. Work-file lines share their first
/// sixteen bytes often (a quote and two or three words), seldom their first 32.
struct FoldedKey {
    std::uint64_t words[4] = {};
    friend bool operator==(const FoldedKey&, const FoldedKey&) = default;
    friend bool operator<(const FoldedKey& a, const FoldedKey& b) {
        if (a.words[0] != b.words[0])
            return a.words[0] < b.words[0];
        if (a.words[1] != b.words[1])
            return a.words[1] < b.words[1];
        if (a.words[2] != b.words[2])
            return a.words[2] < b.words[2];
        return a.words[3] < b.words[3];
    }
};

/// The number of leading bytes a FoldedKey covers.
constexpr std::size_t foldedKeyBytes = 32;

FoldedKey foldedKey(std::string_view line);

/// Three-way comparison (negative, zero, positive) of two lines without their line ends: folded
/// bytes first, a line that is a folded prefix of the other first, ties in plain byte order.
/// `start` skips bytes known to be equal after folding (at most the shorter line's length).
int compareLines(std::string_view a, std::string_view b, std::size_t start = 0);

}  // namespace kelvora
