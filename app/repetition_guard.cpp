/*
 * Compares each failure with the one remembered from the call before and then overwrites that
 * memory whatever the verdict, so that just two consecutive failures are weighed.
 */
#include "app/repetition_guard.h"

namespace kelvora {

bool RepetitionGuard::shouldEnd(Continuation pass, Continuation next, ErrorCode code,
                                const Progress& progress, std::uint64_t listingRecord) {
    const bool again = next == pass && last_;
    const bool fruitless = again && last_->pass == pass && last_->progress == progress.total();
    // Where the earlier pass began does not matter here; record 0 never matches, even against
    // another 0.
    const bool sameFailure =
        again && listingRecord != 0 && last_->code == code && last_->listingRecord == listingRecord;
    last_ = Failed{pass, code, progress.total(), listingRecord};
    return fruitless || sameFailure;
}

}  // namespace kelvora
