#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

/// One command line taken apart: the command word and its arguments, and the files named after
/// the redirection marks.
struct CommandLine {
    std::vector<std::string> words;
    std::optional<std::string> input;
    std::optional<std::string> output;
    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

/// Splits `text` at blanks; "<" and ">" mark redirections wherever they stand, with or without
/// blanks around them. A final carriage return is ignored. Empty when the text is not
/// understood: a mark without a name, a mark given twice, a pipe, or redirection with no command.
std::optional<CommandLine> parseCommandLine(std::string_view text);

/// Whether `name` is the null device: NUL in any case, with any extension, in any directory.
bool isNullDevice(std::string_view name);

}  // namespace kelvora
