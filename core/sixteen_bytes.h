#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kelvora {

/// Sixteen bytes as one value: what most targets load, compare and store in one step. The scans
/// below take a byte test or a byte map written once, as a generic callable
/// (`[](auto b) { return b < 32; }`), and call it both with sixteen bytes, where the vector
/// operators work on every lane at once, and with one `std::uint8_t`. Each scan has a plain twin
/// in `plain::` that goes one byte at a time; the tests hold the two together.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

/// What a test of sixteen bytes gives: all ones in each lane where it holds, zero elsewhere.
using Marks16 = decltype(std::declval<Bytes16>() < 1);

inline Bytes16 load16(const std::uint8_t* from) {
    Bytes16 bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    return bytes;
}

inline void store16(std::uint8_t* to, Bytes16 bytes) {
    std::memcpy(to, &bytes, sizeof bytes);
}

/// Whether a test held in any lane.
inline bool anyMarked(Marks16 marks) {
    const auto halves = std::bit_cast<std::array<std::uint64_t, 2>>(marks);
    return (halves[0] | halves[1]) != 0;
}

/// The lane of the first mark in eight lanes of a test's result, which holds one.
inline std::size_t firstMarkedOfEight(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
}

/// `bytes` with the lanes `marks` marks set to `by`; for a byte map.
inline Bytes16 replaced(Bytes16 bytes, Marks16 marks, std::uint8_t by) {
    const auto lanes = std::bit_cast<Bytes16>(marks);
    return (bytes & ~lanes) | (lanes & by);
}

/// The one-byte form of the above.
constexpr std::uint8_t replaced(std::uint8_t byte, bool marked, std::uint8_t by) {
    return marked ? by : byte;
}

/// How many of the `size` bytes at `data` come before the first one `test` holds for: all of
/// them when there is none.
template <class Test>
std::size_t lengthBeforeFirst(const void* data, std::size_t size, Test test) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t at = 0;
    for (; at + sizeof(Bytes16) <= size; at += sizeof(Bytes16)) {
        const auto halves = std::bit_cast<std::array<std::uint64_t, 2>>(test(load16(bytes + at)));
        if (halves[0] != 0)
            return at + firstMarkedOfEight(halves[0]);
        if (halves[1] != 0)
            return at + 8 + firstMarkedOfEight(halves[1]);
    }
    while (at < size && !test(bytes[at]))
        ++at;
    return at;
}

/// Whether `test` holds for any of the `size` bytes at `data`. Sixteen bytes a step, the last
/// sixteen overlapping the step before.
template <class Test>
bool holdsForAny(const void* data, std::size_t size, Test test) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (size < sizeof(Bytes16))
        return lengthBeforeFirst(bytes, size, test) != size;
    for (std::size_t at = 0; at + sizeof(Bytes16) < size; at += sizeof(Bytes16)) {
        if (anyMarked(test(load16(bytes + at))))
            return true;
    }
    return anyMarked(test(load16(bytes + size - sizeof(Bytes16))));
}

/// Copies the `size` bytes at `from` to `to` (which do not overlap) and tells whether `test`
/// holds for any of them, in one pass.
template <class Test>
bool copyAndTest(void* to, const void* from, std::size_t size, Test test) {
    auto* out = static_cast<std::uint8_t*>(to);
    const auto* in = static_cast<const std::uint8_t*>(from);
    bool any = false;
    if (size < sizeof(Bytes16)) {
        for (std::size_t at = 0; at < size; ++at) {
            out[at] = in[at];
            any |= static_cast<bool>(test(in[at]));
        }
        return any;
    }
    for (std::size_t at = 0; at < size; at += sizeof(Bytes16)) {
        const std::size_t step = std::min(at, size - sizeof(Bytes16));
        const Bytes16 bytes = load16(in + step);
        store16(out + step, bytes);
        any |= anyMarked(test(bytes));
    }
    return any;
}

/// Writes the `size` bytes at `from` to `to` (which do not overlap) through `map`. The last
/// sixteen bytes may be mapped twice: the ones already written come out the same.
template <class Map>
void copyMapped(void* to, const void* from, std::size_t size, Map map) {
    auto* out = static_cast<std::uint8_t*>(to);
    const auto* in = static_cast<const std::uint8_t*>(from);
    constexpr std::size_t step = sizeof(Bytes16);
    if (size < step) {
        for (std::size_t at = 0; at < size; ++at)
            out[at] = map(in[at]);
        return;
    }
    std::size_t at = 0;
    for (; at + step <= size; at += step)
        store16(out + at, map(load16(in + at)));
    if (at < size)
        store16(out + size - step, map(load16(in + size - step)));
}

/// The same scans one byte at a time, as the reference the fast ones must equal.
namespace plain {

template <class Test>
std::size_t lengthBeforeFirst(const void* data, std::size_t size, Test test) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t at = 0;
    while (at < size && !test(bytes[at]))
        ++at;
    return at;
}

template <class Test>
bool holdsForAny(const void* data, std::size_t size, Test test) {
    return plain::lengthBeforeFirst(data, size, test) != size;
}

template <class Test>
bool copyAndTest(void* to, const void* from, std::size_t size, Test test) {
    std::memcpy(to, from, size);
    return plain::holdsForAny(from, size, test);
}

template <class Map>
void copyMapped(void* to, const void* from, std::size_t size, Map map) {
    const auto* in = static_cast<const std::uint8_t*>(from);
    auto* out = static_cast<std::uint8_t*>(to);
    for (std::size_t at = 0; at < size; ++at)
        out[at] = map(in[at]);
}

}  // namespace plain

}  // namespace kelvora
