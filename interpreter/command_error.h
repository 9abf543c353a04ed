#pragma once

#include <stdexcept>
#include <string>

namespace kelvora {

/// A command that cannot finish: its message goes to standard error and the interpreter exits
/// with a failure status.
/// Not a Failure: the interpreter has no error codes; this message is all its user gets.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Raises a CommandError reading "`what`: <text of errno>".
[[noreturn]] void raiseSystemError(const std::string& what, int error);

}  // namespace kelvora
