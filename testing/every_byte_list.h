#pragma once

#include <cstddef>
#include <string>

namespace kelvora {

/// A list of 256 records in which every byte value stands in every one of the 96 positions:
/// record r holds (r + 7p) mod 256 at position p.
inline std::string everyByteList() {
    std::string list;
    for (std::size_t r = 0; r < 256; ++r) {
        for (std::size_t p = 0; p < 96; ++p)
            list += static_cast<char>((r + p * 7) % 256);
    }
    return list;
}

}  // namespace kelvora
