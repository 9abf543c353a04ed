#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_reason.h"
#include "names/resolved_name.h"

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
    /// the null device; returns why the copy failed, as runCommand does (CommandFile::Read is
    /// `from`, CommandFile::Written `to`). Raises what checkCommandFiles(from, to) raises before
    /// anything runs, then what runCommand raises.
    std::optional<CommandReason> copy(const ResolvedName& from, const ResolvedName& to,
                                      ToNul quiet);

    /// Sorts the lines of `from` into `to` with the interpreter's sort filter ("sort < FROM >TO");
    /// returns why the sort failed, as runCommand does (CommandFile::Read is `from`,
    /// CommandFile::Written `to`). Raises what checkCommandFiles(from, to) raises before anything
    /// runs, then what runCommand raises.
    std::optional<CommandReason> sort(const ResolvedName& from, const ResolvedName& to);

    /// Hands `text` to the interpreter with "/C" and waits for it. Raises
    /// ErrorCode::IllegalFunctionCall (5) when the text is longer than 124 characters or the
    /// interpreter cannot be started, ErrorCode::OutOfMemory (7) for lack of memory. The
    /// interpreter's output lands on the screen from the cursor. Writes out the open files
    /// first, so that the command sees every byte the program has written; what that raises is
    /// raised before the command starts. Returns why the command failed when the interpreter
    /// told it: on a pipe of its own, whose descriptor reasonDescriptorVariable names in its
    /// environment, and which no other program gets; nothing when it told no reason that
    /// parseReasonLine() takes.
    std::optional<CommandReason> runCommand(std::string_view text);

  private:
    Console& console_;
    ChannelTable& channels_;
    std::vector<std::string> environment_;
};

}  // namespace kelvora
