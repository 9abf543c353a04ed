#pragma once

#include <span>

#include "names/resolved_name.h"

#include "protection/file_identity.h"

namespace kelvora {

/// The reasons a file that is about to be written is refused with.
inline constexpr std::string_view symlinkRefusal = "is a symbolic link";
inline constexpr std::string_view protectedRefusal =
    "is the list file or its backup under another name";
inline constexpr std::string_view otherNamesRefusal = "has other names (hard links)";

/// How a file is written: over its own bytes (a work file, an output redirection), where every
/// other name of it would see the new bytes, or by renaming a new file over it (COPY).
enum class Overwrite { InPlace, ByRename };

/// Before a command writes the file `name` (read by the command interpreter's rules, whatever
/// reading it was made by): raises
/// ErrorCode::PathFileAccessError (75) with the reason, before a byte is written, when `name` is
/// a symlink or is one of `protectedFiles` under another name (a hard link), when it is written
/// in place while it has other names, and when it is another user's file
/// that this user may not put a file of its own in place of (see unreplaceableOwner). A name
/// that fails the check or names nothing passes.
void refuseUnsafeWriteTarget(const ResolvedName& name, std::span<const FileIdentity> protectedFiles,
                             Overwrite overwrite);

}  // namespace kelvora
