#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "core/system_result.h"

namespace kelvora {

/// Who a file belongs to, in words: "user alice (uid 1001)", or "uid 1001" for a user the system
/// has no name for.
std::string ownerWords(uid_t owner);

/// The reason another user's file is refused with where this run may not put a file of its own
/// in its place.
std::string unreplaceableReason(uid_t owner);

/// The owner of the file at `path` (a symlink not followed) when it belongs to another user and
/// its folder does not let this user put a file of its own in its place: the folder is sticky and
/// neither the file nor the folder is this user's, or this user may not write in the folder.
/// Nothing when the file is this user's, is missing, or could be replaced.
std::optional<uid_t> unreplaceableOwner(const std::string& path);

/// How openOwnFile() went.
struct OwnFile {
    /// The open file, this user's own, or the open's failure (EACCES when the file was refused).
    SystemResult<int> file;
    /// The owner of another user's file this user may not replace.
    std::optional<uid_t> refusedOwner;
};

/// Opens `path` for writing as openRegular() does with `flags` (which hold O_CREAT and not
/// O_TRUNC) and `mode`, never through a symlink, so that the file opened belongs to this user.
/// Another user's file there is never written: a new empty file of this user's takes its place,
/// put there by rename (a new inode, so that descriptors she holds on hers see nothing of what is
/// written), or, where the folder does not allow that, it is refused with its owner.
OwnFile openOwnFile(const std::string& path, int flags, mode_t mode);

/// openOwnFile() for the program's files: returns the handle, or the failure of the open; raises
/// ErrorCode::PathFileAccessError (75) naming the file as `givenName`, before a byte moves, when
/// it is another user's that may not be replaced, not a regular file, or a symlink.
SystemResult<int> openOwnFileForProgram(const std::string& path, int flags,
                                        const std::string& givenName, mode_t mode);

}  // namespace kelvora
