#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

/// Which of a command's files a failure is on: the one it reads (COPY's source, SORT's input),
/// the one it writes (COPY's destination, SORT's output), or neither.
enum class CommandFile { None, Read, Written };

/// Why a command failed, as the command interpreter tells the program that started it. Its
/// messages go where the command line sends them (often the null device); this goes on a pipe of
/// its own, whose descriptor the program names in the interpreter's environment.
struct CommandReason {
    /// The system's errno; 0 when the interpreter found the fault itself.
    int osError = 0;
    CommandFile file = CommandFile::None;
    /// The interpreter's own words ("Too many parameters", "write error: Disk full"); never
    /// empty.
    std::string words;

    bool operator==(const CommandReason&) const = default;
};

/// The environment variable that names, in decimal, the descriptor the interpreter tells its
/// reason on.
inline constexpr std::string_view reasonDescriptorVariable = "KELVORA_REASON_FD";

/// The longest reason line, its line feed included.
inline constexpr std::size_t longestReasonLine = 512;

/// The line that tells `reason`: "ERRNO FILE WORDS" and a line feed, FILE being "read",
/// "written" or "none". Control bytes in the words become '?', and words too long for
/// longestReasonLine are cut, so that the line is always one parseReasonLine() takes.
std::string reasonLine(const CommandReason& reason);

/// The reason in the first line of `text`, when it is a line reasonLine() could have made: an
/// errno below 4096, a known FILE, words without control bytes, no longer than
/// longestReasonLine. Nothing otherwise: what the interpreter sends is data, checked as such.
std::optional<CommandReason> parseReasonLine(std::string_view text);

}  // namespace kelvora
