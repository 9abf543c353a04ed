/*
 * Looks up the entry a command is about to write, without opening it, and raises error 75 at the
 * first ground for refusal.
 */
#include "protection/write_target_check.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/failure.h"
#include "protection/own_file.h"

namespace kelvora {

void refuseUnsafeWriteTarget(const ResolvedName& name, std::span<const FileIdentity> protectedFiles,
                             Overwrite overwrite) {
    const std::optional<std::string> path = name.readBy(NameReading::Command).diskPath();
    struct stat status {};
    // lstat describes the entry itself; stat would follow a symlink, and the test below could
    // never match.
    if (!path || ::lstat(path->c_str(), &status) != 0)
        return;
    if (S_ISLNK(status.st_mode))
        refuseWithReason(ErrorCode::PathFileAccessError, name.given(), std::string(symlinkRefusal));
    if (isOneOf(status, protectedFiles))
        refuseWithReason(ErrorCode::PathFileAccessError, name.given(),
                         std::string(protectedRefusal));
    // A link count of 2 means another name shares these bytes. ByRename leaves that name its old
    // bytes, so it passes here.
    if (overwrite == Overwrite::InPlace && S_ISREG(status.st_mode) && status.st_nlink > 1)
        refuseWithReason(ErrorCode::PathFileAccessError, name.given(),
                         std::string(otherNamesRefusal));
    // The command puts a file of this user's in place of another user's, where it may.
    if (const std::optional<uid_t> owner = unreplaceableOwner(*path))
        refuseWithReason(ErrorCode::PathFileAccessError, name.given(), unreplaceableReason(*owner));
}

}  // namespace kelvora
