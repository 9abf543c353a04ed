#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/system_result.h"
#include "names/resolved_name.h"

namespace kelvora {

/// Whether an open goes through a symlink at the last component of its path.
enum class Links { Follow, Refuse };

/// Something other than a regular file is at `path`, a symlink followed: a directory, a FIFO, a
/// device or a socket. A missing or unreachable path is not.
bool isIrregularFile(const std::string& path);

/// The one open of a regular file, for the program and its interpreter alike: opens `path` with
/// `flags`, O_NONBLOCK and O_CLOEXEC, so that no open can block, when it is a regular file or
/// missing, and looks at what was opened. Returns the handle, or the failure: the open's own,
/// ELOOP for a symlink where `links` refuses them, EISDIR for a directory, ENXIO for a FIFO, a
/// device or a socket (none of them is opened for writing).
SystemResult<int> openRegular(const std::string& path, int flags, Links links, mode_t mode = 0666);

/// openRegular() for the program's files: returns the handle, or the failure of the open;
/// raises ErrorCode::PathFileAccessError (75) naming the file as `givenName`, before a byte
/// moves, when `path` is not a regular file or is a symlink `links` refuses.
SystemResult<int> openRegularFile(const std::string& path, int flags, const std::string& givenName,
                                  Links links = Links::Follow, mode_t mode = 0666);

/// After openRegular() failed on `path` with `error`: raises ErrorCode::PathFileAccessError (75)
/// naming the file as `givenName` when it is not a regular file or is a symlink `links` refuses;
/// returns otherwise.
void refuseIrregularOpen(const std::string& path, int error, const std::string& givenName,
                         Links links);

/// Before a command that reads or writes `name` (read by the command interpreter's rules,
/// whatever reading it was made by) runs:
/// raises ErrorCode::PathFileAccessError (75) when it names something that is not a regular file,
/// on which the command could block or which it would write into. A name that fails the check
/// or names nothing passes.
void requireRegularForCommand(const ResolvedName& name);

}  // namespace kelvora
