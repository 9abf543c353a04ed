#pragma once

#include <cstdint>

namespace kelvora {

/// What the run has done that a user can see: keys typed and listing lines written. A failure
/// that repeats with neither in between is not worth another pass.
struct Progress {
    std::uint64_t keysTyped = 0;
    std::uint64_t listingLinesWritten = 0;

    std::uint64_t total() const { return keysTyped + listingLinesWritten; }
};

}  // namespace kelvora
