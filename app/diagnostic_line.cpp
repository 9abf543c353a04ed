/*
 * Builds the one-line messages a script reads from a Failure or a CommandReason. Parts are
 * appended from left to right, each with its own separator, so a missing part leaves no stray
 * colon.
 */
#include "app/diagnostic_line.h"

#include <cstring>

#include "core/error_name.h"

namespace kelvora {

std::string diagnosticLine(const Failure& failure, std::string_view follows) {
    std::string line = "kelvora: error " + std::to_string(static_cast<int>(failure.code())) + ": " +
                       std::string(errorName(failure.code()));
    if (!failure.fileName().empty())
        line += ": " + failure.fileName();
    // The system's reason wins: the program's own words are used only when there is no errno.
    // strerror's text is copied at once, as a later call may overwrite it.
    if (failure.osError() != 0)
        line += std::string(": ") + std::strerror(failure.osError());
    else if (!failure.reason().empty())
        line += ": " + failure.reason();
    if (!follows.empty())
        line += " (follows " + std::string(follows) + ")";
    return line + "\n";
}

std::string followedError(ErrorCode code) {
    return "error " + std::to_string(static_cast<int>(code));
}

std::string commandFailureLine(std::string_view command, const CommandReason& reason,
                               std::string_view readName, std::string_view writtenName) {
    std::string line = "kelvora: the " + std::string(command) + " failed: ";
    if (reason.file != CommandFile::None)
        line += std::string(reason.file == CommandFile::Read ? readName : writtenName) + ": ";
    // An errno without a named file is passed over in favour of the words.
    if (reason.file != CommandFile::None && reason.osError != 0)
        line += std::strerror(reason.osError);
    else
        line += reason.words;
    return line + "\n";
}

}  // namespace kelvora
