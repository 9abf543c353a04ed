#pragma once

#include <exception>

#include "core/error_code.h"

namespace kelvora {

/// The one exception every failing operation throws; only the error trap catches it.
class Failure : public std::exception {
  public:
    explicit Failure(ErrorCode code) : code_(code) {}
    ErrorCode code() const noexcept { return code_; }
    const char* what() const noexcept override { return "kelvora failure"; }

  private:
    ErrorCode code_;
};

/// Throws `Failure(code)`: how every failing operation reports.
[[noreturn]] inline void throwFailure(ErrorCode code) {
    throw Failure(code);
}

}  // namespace kelvora
