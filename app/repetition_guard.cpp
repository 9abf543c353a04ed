#include "app/repetition_guard.h"

namespace kelvora {

bool RepetitionGuard::shouldEnd(Continuation pass, Continuation next, std::uint64_t progress) {
    const bool repeated =
        next == pass && last_ && last_->pass == pass && last_->progress == progress;
    last_ = Failed{pass, progress};
    return repeated;
}

}  // namespace kelvora
