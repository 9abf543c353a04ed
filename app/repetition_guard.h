#pragma once

#include <cstdint>
#include <optional>

#include "app/continuation.h"
#include "core/error_code.h"
#include "core/progress.h"

namespace kelvora {

/// Bounds the trap's repetition. A pass that fails and would be sent back to the point it
/// started at ends the program instead when the previous failure also ended a pass from that
/// point with no progress in between (no key typed, no listing line written), or when the
/// previous pass failed with the same code at the same listing record, lines written or not: a
/// failure at the same record comes back however many lines the writer writes.
class RepetitionGuard {
  public:
    /// Records a failure with `code` of a pass that started at `pass` and is to continue at
    /// `next`, with the run's `progress` at the failure and `listingRecord`, the record the
    /// pass's current listing line starts with (0 when it began none); true when the run should
    /// end instead.
    bool shouldEnd(Continuation pass, Continuation next, ErrorCode code, const Progress& progress,
                   std::uint64_t listingRecord);

  private:
    struct Failed {
        Continuation pass;
        ErrorCode code;
        std::uint64_t progress;
        std::uint64_t listingRecord;
    };
    std::optional<Failed> last_;
};

}  // namespace kelvora
