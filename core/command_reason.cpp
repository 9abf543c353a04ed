/*
 * Turns a CommandReason into a single line of error number, file word and message, and reads such
 * a line back. Both directions share the word table, the control byte test and the length limit,
 * so a change to one must be matched in the other.
 */
#include "core/command_reason.h"

#include <charconv>

namespace kelvora {

namespace {

/// errno values are small; anything larger is no errno.
constexpr int errorLimit = 4096;

// The position of a word is the CommandFile value it stands for, in both directions, so the order
// must follow that enumeration.
constexpr std::string_view fileWords[] = {"none", "read", "written"};

bool isControl(char c) {
    // Where char is signed, bytes from 128 up would be negative and count as below 32 without this
    // cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

std::optional<CommandFile> fileNamed(std::string_view word) {
    for (std::size_t i = 0; i < std::size(fileWords); ++i)
        if (word == fileWords[i])
            return static_cast<CommandFile>(i);
    return std::nullopt;
}

}  // namespace

std::string reasonLine(const CommandReason& reason) {
    std::string line = std::to_string(reason.osError) + " " +
                       std::string(fileWords[static_cast<std::size_t>(reason.file)]) + " ";
    // The 1 keeps space for the closing newline, so the whole line stays within longestReasonLine.
    const std::size_t room = longestReasonLine - 1 - line.size();
    std::string words = reason.words.empty() ? std::string("failed") : reason.words;
    if (words.size() > room)
        words.resize(room);
    // A newline inside the message would end the line early for the reader, so control bytes
    // become '?'.
    for (char& c : words)
        if (isControl(c))
            c = '?';
    return line + words + "\n";
}

std::optional<CommandReason> parseReasonLine(std::string_view text) {
    const std::size_t end = text.find('\n');
    // An unfinished line is refused, and end + 1 counts the newline towards the limit. Text after
    // the newline is ignored.
    if (end == std::string_view::npos || end + 1 > longestReasonLine)
        return std::nullopt;
    const std::string_view line = text.substr(0, end);
    // Digits only: no sign, no blank before them.
    if (line.empty() || line.front() < '0' || line.front() > '9')
        return std::nullopt;
    CommandReason reason;
    const auto [afterNumber, error] =
        std::from_chars(line.data(), line.data() + line.size(), reason.osError);
    // A number too large for osError makes from_chars report an error, so it is refused here as
    // well.
    if (error != std::errc() || reason.osError >= errorLimit)
        return std::nullopt;
    std::string_view rest = line.substr(static_cast<std::size_t>(afterNumber - line.data()));
    if (!rest.starts_with(' '))
        return std::nullopt;
    rest.remove_prefix(1);
    // Only the first blank separates, so the message may contain more: "2 read No such file" gives
    // 2, read and "No such file".
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos)
        return std::nullopt;
    const std::optional<CommandFile> file = fileNamed(rest.substr(0, blank));
    const std::string_view words = rest.substr(blank + 1);
    if (!file || words.empty())
        return std::nullopt;
    for (char c : words)
        if (isControl(c))
            return std::nullopt;
    reason.file = *file;
    reason.words = std::string(words);
    return reason;
}

}  // namespace kelvora
