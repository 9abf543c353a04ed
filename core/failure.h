#pragma once

#include <exception>
#include <string>
#include <utility>

#include "core/error_code.h"

namespace kelvora {

/// The one exception every failing operation throws; only the error trap catches it.
class Failure : public std::exception {
  public:
    explicit Failure(ErrorCode code) : code_(code) {}
    /// A failure the system reported with `osError` (an errno value) on the file the program
    /// named `fileName` (empty when the call was on no file of its own).
    Failure(ErrorCode code, int osError, std::string fileName)
        : code_(code), osError_(osError), fileName_(std::move(fileName)) {}
    /// A failure the program found itself on `fileName`, with `reason` saying why in words
    /// ("is a symbolic link", "changed since it was exported").
    Failure(ErrorCode code, std::string fileName, std::string reason)
        : code_(code), fileName_(std::move(fileName)), reason_(std::move(reason)) {}

    ErrorCode code() const noexcept { return code_; }
    /// The system's errno for the failure; 0 when the program found the fault itself.
    int osError() const noexcept { return osError_; }
    /// The file's name as the program passed it; empty when no file was involved.
    const std::string& fileName() const noexcept { return fileName_; }
    /// The program's own reason in words; empty when the system gave one or none is known.
    const std::string& reason() const noexcept { return reason_; }
    const char* what() const noexcept override { return "kelvora failure"; }

  private:
    ErrorCode code_;
    int osError_ = 0;
    std::string fileName_;
    std::string reason_;
};

/// Throws `Failure(code)`: how every failing operation reports.
[[noreturn]] inline void throwFailure(ErrorCode code) {
    throw Failure(code);
}

/// Throws a failure the system reported (`osError`, 0 for none) on the file named `fileName`.
[[noreturn]] inline void throwFailure(ErrorCode code, int osError, std::string fileName) {
    throw Failure(code, osError, std::move(fileName));
}

/// Throws a failure the program found itself on `fileName`, saying why in `reason`.
[[noreturn]] inline void refuseWithReason(ErrorCode code, std::string fileName,
                                          std::string reason) {
    throw Failure(code, std::move(fileName), std::move(reason));
}

}  // namespace kelvora
