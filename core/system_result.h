#pragma once

#include <cerrno>
#include <utility>

namespace kelvora {

/// A system call's failure: the errno it left, never 0.
struct SystemError {
    int number;
};

/// The failure the system call that just returned left in errno; read at once, before another
/// call can change it.
inline SystemError lastSystemError() {
    return {errno};
}

/// What a system call, or a function made of a few, gives back below the program's failures:
/// its value, or the errno of the call that failed. The one way to report there, instead of an
/// errno returned, minus an errno, or -1 with errno set, which a later call may change before it
/// is read. `SystemResult<>` has no value.
template <class T = void>
class [[nodiscard]] SystemResult {
  public:
    SystemResult(T value) : value_(std::move(value)) {}
    SystemResult(SystemError error) : error_(error.number) {}

    bool ok() const { return error_ == 0; }
    /// The errno of the failure; 0 on success.
    int error() const { return error_; }
    /// The failure, to hand on; only after one.
    SystemError failure() const { return {error_}; }
    /// The value; only on success.
    const T& value() const& { return value_; }
    T value() && { return std::move(value_); }
    /// The value, or `fallback` after a failure.
    T valueOr(T fallback) const { return ok() ? value_ : fallback; }

  private:
    T value_{};
    int error_ = 0;
};

template <>
class [[nodiscard]] SystemResult<void> {
  public:
    SystemResult() = default;
    SystemResult(SystemError error) : error_(error.number) {}

    bool ok() const { return error_ == 0; }
    /// The errno of the failure; 0 on success.
    int error() const { return error_; }
    /// The failure, to hand on; only after one.
    SystemError failure() const { return {error_}; }

  private:
    int error_ = 0;
};

}  // namespace kelvora
