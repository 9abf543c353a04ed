#pragma once

#include <optional>
#include <string>

#include "core/failure.h"

namespace kelvora {

/// The line written for a script when the trap shows `failure`, line feed included:
/// "kelvora: error 64: Bad file name", followed by ": NAME" when the failure came from a file
/// the program named and ": REASON" when the system or the program gave one
/// ("kelvora: error 75: Path/File access error: dir.lst: Permission denied"). A failure that only
/// follows from an earlier one, with the code `follows`, says so at its end ("(follows error 5)").
std::string diagnosticLine(const Failure& failure, std::optional<ErrorCode> follows = std::nullopt);

}  // namespace kelvora
