#pragma once

#include <stdexcept>
#include <string>

namespace kelvora {

/// A sort that cannot finish (no memory, no room for a spill, a failed read or write); its text
/// says why.
/// Not a CommandError: the sort engine sees only core/, and SORT puts its own name in front.
class SortFailure : public std::runtime_error {
  public:
    /// `what` in words; the system's `error` (0 for none), met on the descriptor `fd` (-1 when
    /// the failure was on none).
    explicit SortFailure(const std::string& what, int error = 0, int fd = -1)
        : std::runtime_error(what), error_(error), fd_(fd) {}

    /// The errno of the failure; 0 when the sort found it itself.
    int error() const noexcept { return error_; }
    /// The descriptor a read or write failed on; -1 for other failures.
    int descriptor() const noexcept { return fd_; }

  private:
    int error_;
    int fd_;
};

/// Raises a SortFailure reading "`what`: <text of errno>", for a read or write on `fd` (-1 for
/// none).
[[noreturn]] void raiseSortFailure(const std::string& what, int error, int fd = -1);

}  // namespace kelvora
