#pragma once

#include <optional>
#include <string>

#include "core/command_reason.h"

namespace kelvora {

/// Reads why a command failed from the read end of the interpreter's reason pipe: never waits,
/// and keeps no more than one reason line, so that neither an interpreter that tells nothing nor
/// one that writes on can hold up the run.
class ReasonReader {
  public:
    /// Reads `readEnd`, which it makes a descriptor that does not block.
    explicit ReasonReader(int readEnd);

    /// The descriptor to wait on for more; -1 once the pipe has ended.
    int waitable() const { return ended_ ? -1 : readEnd_; }

    /// Takes what has come so far, without waiting: the first longestReasonLine bytes are kept,
    /// the rest is read and dropped.
    void take();

    /// The reason told, when the bytes kept begin with a line parseReasonLine() takes.
    std::optional<CommandReason> reason() const { return parseReasonLine(received_); }

  private:
    int readEnd_;
    bool ended_ = false;
    std::string received_;
};

}  // namespace kelvora
