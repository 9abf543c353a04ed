#include "app/repetition_guard.h"

namespace kelvora {

bool RepetitionGuard::shouldEnd(Continuation pass, Continuation next, ErrorCode code,
                                const Progress& progress) {
    const bool again = next == pass && last_;
    const bool fruitless = again && last_->pass == pass && last_->progress == progress.total();
    const bool sameFailure = again && progress.listingRecord != 0 && last_->code == code &&
                             last_->listingRecord == progress.listingRecord;
    last_ = Failed{pass, code, progress.total(), progress.listingRecord};
    return fruitless || sameFailure;
}

}  // namespace kelvora
