#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "core/command_reason.h"
#include "core/file_handle.h"

namespace kelvora {

/// Writes all of `bytes` to `fd`, retrying short writes; raises a CommandError naming `what` on
/// failure (a full disk among them), on the command's `file`.
void writeAllOrThrow(int fd, std::string_view bytes, const char* what,
                     CommandFile file = CommandFile::None);
/// A message line of a command: `message` and a line end.
void say(int fd, const std::string& message);
/// A message line on `output`; when `output` refuses it (a redirection onto a full disk), on
/// `fallback` instead, so that it is not lost.
void sayWithFallback(int output, int fallback, const std::string& message);

/// Reads up to `size` bytes; 0 at end of input. Raises a CommandError naming `what` on failure,
/// on the command's `file`.
std::size_t readSome(int fd, char* buffer, std::size_t size, const char* what, CommandFile file);

}  // namespace kelvora
