#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "core/system_result.h"
#include "protection/access_control_list.h"

namespace kelvora {

/// Who may reach a file: its owner, its group and its access ACL (its mode where it has none).
struct FileAccess {
    uid_t owner = 0;
    gid_t group = 0;
    AccessControlList acl;

    /// The access of the open file `fd`, or the failure when it cannot be looked at.
    static SystemResult<FileAccess> of(int fd);
    /// The access of the file at `path`, through symlinks, or the failure as above.
    static SystemResult<FileAccess> at(const std::string& path);

    /// The ACL that lets a copy owned by `copyOwner`, in the group `copyGroup`, be reached by
    /// no one this file keeps out, each class within the permission bits `ceiling`: the owner's
    /// class as this file's owner class; this file's named users (its copy's owner aside) and
    /// groups, and its owning group, with what they are granted in effect here (through a named
    /// entry for the group when the copy is in another one, so that the copy's own group gets
    /// nothing); everyone else as here. When the copy's owner is not this file's, this file's
    /// owner keeps her own permissions through a named entry, whatever the ceiling: a copy of
    /// her file stays hers to read.
    AccessControlList forCopy(uid_t copyOwner, gid_t copyGroup, mode_t ceiling) const;
};

/// Gives the open file `copy`, which belongs to this user, the access forCopy() works out from
/// `original` within `ceiling`, after moving it into the original's group where this user may.
/// An ACL `copy` had (from its folder's default ACL, say) gives way to it; where the file system
/// keeps no ACLs the named entries are left out, and where it keeps no modes the mode too.
/// Fails with the first change that failed otherwise.
SystemResult<> giveAccess(int copy, const FileAccess& original, mode_t ceiling);

}  // namespace kelvora
