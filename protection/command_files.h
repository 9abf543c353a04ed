#pragma once

#include <span>

#include "names/resolved_name.h"

#include "protection/file_identity.h"
#include "protection/write_target_check.h"

namespace kelvora {

/// Before a command that reads `source` and writes `destination` is put together: raises
/// ErrorCode::BadFileName (64) when either name holds a character the file-name check forbids (a
/// redirection mark among them, which the command line would read as one), then
/// ErrorCode::PathFileAccessError (75) when either names something that is not a regular file (a
/// FIFO, a device, a socket, a directory), on which the command would block or which it would
/// read or write without end, and when `destination` is a symlink, one of `protectedFiles` (the
/// list and its backup) under another name, or, written in place, a file with other names (see
/// refuseUnsafeWriteTarget). Nothing has run when it raises.
void checkCommandFiles(const ResolvedName& source, const ResolvedName& destination,
                       std::span<const FileIdentity> protectedFiles, Overwrite overwrite);

}  // namespace kelvora
