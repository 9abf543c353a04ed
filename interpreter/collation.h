#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/// The sort's collation weight of one byte: a-z and the code page 437 letters 128 to 165 as
/// their unaccented capitals, every other byte as itself.
std::uint8_t foldByte(std::uint8_t byte);

/// The first eight folded bytes as a big-endian number, zero padded. Two lines whose prefixes
/// differ compare as their prefixes do; only equal prefixes need compareLines.
std::uint64_t foldedPrefix(std::string_view line);

/// Three-way comparison (negative, zero, positive) of two lines without their line ends: folded
/// bytes first, a line that is a folded prefix of the other first, ties in plain byte order.
/// `start` skips bytes known to be equal after folding (at most the shorter line's length).
int compareLines(std::string_view a, std::string_view b, std::size_t start = 0);
