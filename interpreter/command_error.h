#pragma once

#include <stdexcept>
#include <string>

#include "core/command_reason.h"

namespace kelvora {

/// A command that cannot finish: its message goes to standard error and the interpreter exits
/// with a failure status.
/// Not a Failure: the interpreter has no error codes; this message is all its user gets.
class CommandError : public std::runtime_error {
  public:
    /// `message` in words; the system's `osError` (0 for none), on the command's `file`.
    explicit CommandError(const std::string& message, int osError = 0,
                          CommandFile file = CommandFile::None)
        : std::runtime_error(message), osError_(osError), file_(file) {}

    /// What the interpreter tells the program that started it.
    CommandReason reason() const { return {osError_, file_, what()}; }

  private:
    int osError_;
    CommandFile file_;
};

/// Raises a CommandError reading "`what`: <text of errno>", on the command's `file`.
[[noreturn]] void raiseSystemError(const std::string& what, int error,
                                   CommandFile file = CommandFile::None);

}  // namespace kelvora
