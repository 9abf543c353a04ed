#pragma once

#include <string>

#include "core/error_code.h"

namespace kelvora {

/// The kinds of file operation whose system errors map to codes differently.
enum class FileOperation { OpenRecord, OpenTextInput, OpenTextOutput, Read, Write, Close };

/// The code a system error `error` (an errno value) raises from `operation`.
ErrorCode osErrorCode(FileOperation operation, int error);

/// Raises the code for `error` from `operation` on the file the program named `fileName`; the
/// failure carries both, for the messages that name them.
[[noreturn]] void raiseOsError(FileOperation operation, int error, const std::string& fileName);

}  // namespace kelvora
