#pragma once

#include <cstdint>
#include <optional>

#include "app/continuation.h"

namespace kelvora {

/// Bounds the trap's repetition: a pass that starts at a continuation point, fails, and would be
/// sent back to the same point, after the previous failure also ended a pass from that point with
/// no progress in between (no key typed, no listing line written), ends the program instead.
class RepetitionGuard {
  public:
    /// Records a failure of a pass that started at `pass` and is to continue at `next`; true when
    /// the run should end instead.
    bool shouldEnd(Continuation pass, Continuation next, std::uint64_t progress);

  private:
    struct Failed {
        Continuation pass;
        std::uint64_t progress;
    };
    std::optional<Failed> last_;
};

}  // namespace kelvora
