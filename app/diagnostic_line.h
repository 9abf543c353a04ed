#pragma once

#include <string>
#include <string_view>

#include "core/command_reason.h"
#include "core/failure.h"

namespace kelvora {

/// The line written for a script when the trap shows `failure`, line feed included:
/// "kelvora: error 64: Bad file name", followed by ": NAME" when the failure came from a file
/// the program named and ": REASON" when the system or the program gave one
/// ("kelvora: error 75: Path/File access error: dir.lst: Permission denied"). A failure that only
/// follows from an earlier one says so at its end, naming it as `follows` gives it ("error 5"
/// makes "(follows error 5)").
std::string diagnosticLine(const Failure& failure, std::string_view follows = {});

/// What a failure with the code `code` is called when a later one follows it: "error 5".
std::string followedError(ErrorCode code);

/// The line written when the command `command` ("sort") failed for `reason`, line feed included:
/// "kelvora: the sort failed: sortdir3: No space left on device", the file being `readName` or
/// `writtenName` as the reason says; the interpreter's words stand where it gave no errno or
/// named neither file.
std::string commandFailureLine(std::string_view command, const CommandReason& reason,
                               std::string_view readName, std::string_view writtenName);

}  // namespace kelvora
