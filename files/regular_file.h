#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace kelvora {

/// Something other than a regular file is at `path`, a symlink followed: a directory, a FIFO, a
/// device or a socket. A missing or unreachable path is not.
bool isIrregularFile(const std::string& path);

/// Opens `path` with `flags` and O_NONBLOCK and O_CLOEXEC, so that no open can block, when it is
/// a regular file or missing. Returns the handle, or -1 with errno set when the open fails. Raises
/// ErrorCode::PathFileAccessError (75) before a byte moves when `path` is anything else, naming
/// the file as `givenName`.
int openRegularFile(const std::string& path, int flags, const std::string& givenName,
                    mode_t mode = 0666);

/// Before a command that reads or writes `name` (read by the command interpreter's rules) runs:
/// raises ErrorCode::PathFileAccessError (75) when it names something that is not a regular file,
/// on which the command could block or which it would write into. A name that fails the check
/// or names nothing passes.
void requireRegularForCommand(std::string_view name);

}  // namespace kelvora
