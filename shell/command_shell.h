#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class Console;

/// Runs command lines through the command interpreter named by COMSPEC.
class CommandShell {
  public:
    /// `environment` is the program's environment ("NAME=value" entries, in order).
    CommandShell(Console& console, std::vector<std::string> environment);

    /// Hands `text` to the interpreter with "/C" and waits for it. Raises
    /// ErrorCode::IllegalFunctionCall (5) when the text is longer than 124 characters or the
    /// interpreter cannot be started, ErrorCode::OutOfMemory (7) for lack of memory. The
    /// interpreter's output lands on the screen from the cursor.
    void runCommand(std::string_view text);

    /// Called before every command starts, so that the command sees every byte the program has
    /// written: writes out the open files. Set by the program; what it raises, runCommand raises
    /// before the command starts.
    void setBeforeCommand(std::function<void()> prepare) { beforeCommand_ = std::move(prepare); }

  private:
    Console& console_;
    std::vector<std::string> environment_;
    std::function<void()> beforeCommand_;
};

}  // namespace kelvora
