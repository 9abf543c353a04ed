#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "sort/collation.h"

namespace kelvora {

/// The sort filter's order by its definition, written the slow way for tests to hold the fast
/// ones to: bytes compared one at a time after folding, a folded prefix first, ties in plain byte
/// order. Negative, zero or positive, as `a` sorts before, with or after `b`.
inline int referenceCompare(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int x = foldByte(static_cast<std::uint8_t>(a[i]));
        const int y = foldByte(static_cast<std::uint8_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

/// `a` sorts before `b` by referenceCompare.
inline bool referenceBefore(std::string_view a, std::string_view b) {
    return referenceCompare(a, b) < 0;
}

}  // namespace kelvora
