#pragma once

#include <optional>
#include <utility>

#include "core/error_code.h"
#include "core/failure.h"

namespace kelvora {

/// The answer to a question that can fail: a value, or the code that an operation asking the
/// same would raise. Lets a caller ask ("is this name valid?") without catching anything.
template <class T>
class Outcome {
  public:
    Outcome(T value) : value_(std::move(value)) {}
    Outcome(ErrorCode code) : code_(code) {}

    explicit operator bool() const { return value_.has_value(); }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    /// The refusal's code; meaningful only when there is no value.
    ErrorCode code() const { return code_; }

    /// The value, or a Failure with the refusal's code.
    T valueOrThrow() && {
        if (!value_)
            throwFailure(code_);
        return std::move(*value_);
    }

  private:
    std::optional<T> value_;
    ErrorCode code_{};
};

}  // namespace kelvora
