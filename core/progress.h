#pragma once

#include <cstdint>

namespace kelvora {

/// What the run has done that a user can see: keys typed and listing lines written. A failure
/// that repeats with neither in between is not worth another pass. Also where the listing writer
/// is: a failure at the same record as before comes back however many lines it writes.
struct Progress {
    std::uint64_t keysTyped = 0;
    std::uint64_t listingLinesWritten = 0;
    /// The record the listing writer's current line starts with in this pass; 0 before it has
    /// begun one.
    std::uint64_t listingRecord = 0;

    std::uint64_t total() const { return keysTyped + listingLinesWritten; }
};

}  // namespace kelvora
