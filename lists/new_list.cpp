/*
 * Makes a list under a name that is still free. The constructor creates the new file that handle()
 * then gives out for the records, and complete() asks the replacement to place it; a failed step
 * ends in a raised error.
 */
#include "lists/new_list.h"

#include <cerrno>

#include "core/failure.h"
#include "core/os_error.h"

namespace kelvora {

NewList::NewList(const std::string& path, std::string givenName)
    : givenName_(std::move(givenName)) {
    if (const ReplacementError error = replacement_.create(path, 0666))
        raise(error);
}

void NewList::complete(off_t) {
    const ReplacementError error = replacement_.commitNew();
    // Tested before the general case, which would report the taken name as a plain write error.
    if (error.step == ReplacementError::Step::Place && error.error == EEXIST)
        refuseWithReason(ErrorCode::PermissionDenied, givenName_,
                         "was made by another program meanwhile, and is left as it is");
    if (error)
        raise(error);
}

void NewList::raise(const ReplacementError& error) const {
    raiseOsError(error.step == ReplacementError::Step::Create ? FileOperation::OpenRecord
                                                              : FileOperation::Write,
                 error.error, givenName_);
}

}  // namespace kelvora
