#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

class ChannelTable;
class Console;

/// How a copy sends its messages to the null device. The program's two copies write the
/// redirection differently, and the interpreter is handed each line exactly as written.
enum class ToNul {
    spaced,  ///< "copy FROM TO > nul"
    joined,  ///< "copy FROM TO >nul"
};

/// Runs commands through the command interpreter named by COMSPEC. The typed commands put the
/// command line together from the names they are given, after every check those names need.
class CommandShell {
  public:
    /// `environment` is the program's environment ("NAME=value" entries, in order); every
    /// command finds the open files of `channels` written out.
    CommandShell(Console& console, ChannelTable& channels, std::vector<std::string> environment);

    /// Copies the file `from` to `to` with the interpreter's copy command, its messages sent to
    /// the null device. Raises what checkCommandFiles(from, to) raises before anything runs, then
    /// what runCommand raises.
    void copy(std::string_view from, std::string_view to, ToNul quiet);

    /// Sorts the lines of `from` into `to` with the interpreter's sort filter ("sort < FROM >TO").
    /// Raises what checkCommandFiles(from, to) raises before anything runs, then what runCommand
    /// raises.
    void sort(std::string_view from, std::string_view to);

    /// Hands `text` to the interpreter with "/C" and waits for it. Raises
    /// ErrorCode::IllegalFunctionCall (5) when the text is longer than 124 characters or the
    /// interpreter cannot be started, ErrorCode::OutOfMemory (7) for lack of memory. The
    /// interpreter's output lands on the screen from the cursor. Writes out the open files
    /// first, so that the command sees every byte the program has written; what that raises is
    /// raised before the command starts.
    void runCommand(std::string_view text);

  private:
    Console& console_;
    ChannelTable& channels_;
    std::vector<std::string> environment_;
};

}  // namespace kelvora
