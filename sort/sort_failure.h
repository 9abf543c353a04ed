#pragma once

#include <stdexcept>
#include <string>

namespace kelvora {

/// A sort that cannot finish (no memory, no room for a spill, a failed read or write); its text
/// says why.
/// Not a CommandError: the sort engine sees only core/, and SORT puts its own name in front.
class SortFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Raises a SortFailure reading "`what`: <text of errno>".
[[noreturn]] void raiseSortFailure(const std::string& what, int error);

}  // namespace kelvora
