#include "protection/copy_access.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "replacement/file_attributes.h"

namespace kelvora {

namespace {

/// A file system or file without an access ACL answers in one of these ways.
bool hasNoAcl(int error) {
    return error == ENODATA || error == EOPNOTSUPP;
}

/// The access of a file whose status is `status` and whose ACL `read(buffer, size)` reads as
/// getxattr does.
template <typename Read>
SystemResult<FileAccess> accessOf(const struct stat& status, Read read) {
    FileAccess access{status.st_uid, status.st_gid, AccessControlList::ofMode(status.st_mode)};
    // No attribute's value is longer than this.
    std::vector<char> bytes(std::size_t{1} << 16);
    const ssize_t size = read(bytes.data(), bytes.size());
    if (size < 0 && !hasNoAcl(errno))
        return lastSystemError();
    if (size < 0)
        return access;
    if (const std::optional<AccessControlList> acl =
            AccessControlList::decode({bytes.data(), static_cast<std::size_t>(size)}))
        access.acl = *acl;
    return access;
}

/// Adds `permissions` for `id` to the named entries `entries`; nothing for none.
template <typename Id>
void grant(std::map<Id, Permissions>& entries, Id id, Permissions permissions) {
    if (permissions != 0)
        entries[id] |= permissions;
}

}  // namespace

SystemResult<FileAccess> FileAccess::of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return lastSystemError();
    return accessOf(status, [&](char* buffer, std::size_t size) {
        return ::fgetxattr(fd, AccessControlList::attributeName, buffer, size);
    });
}

SystemResult<FileAccess> FileAccess::at(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return lastSystemError();
    return accessOf(status, [&](char* buffer, std::size_t size) {
        return ::getxattr(path.c_str(), AccessControlList::attributeName, buffer, size);
    });
}

AccessControlList FileAccess::forCopy(uid_t copyOwner, gid_t copyGroup, mode_t ceiling) const {
    const Permissions ownerCeiling = (ceiling >> 6) & 7;
    const Permissions groupCeiling = (ceiling >> 3) & 7;
    const Permissions othersCeiling = ceiling & 7;
    AccessControlList copy;
    copy.owner = acl.owner & ownerCeiling;
    copy.others = acl.others & othersCeiling;
    for (const auto& [user, permissions] : acl.users) {
        if (user != copyOwner)
            grant(copy.users, user, acl.effective(permissions) & groupCeiling);
    }
    if (owner != copyOwner)
        grant(copy.users, owner, acl.owner);
    for (const auto& [named, permissions] : acl.groups)
        grant(copy.groups, named, acl.effective(permissions) & groupCeiling);
    const Permissions owningGroup = acl.effective(acl.owningGroup) & groupCeiling;
    if (group == copyGroup)
        copy.owningGroup = owningGroup;
    else
        grant(copy.groups, group, owningGroup);
    if (!copy.isMinimal()) {
        Permissions mask = copy.owningGroup;
        for (const auto& [user, permissions] : copy.users)
            mask |= permissions;
        for (const auto& [named, permissions] : copy.groups)
            mask |= permissions;
        copy.mask = mask;
    }
    return copy;
}

SystemResult<> giveAccess(int copy, const FileAccess& original, mode_t ceiling) {
    struct stat status {};
    if (::fstat(copy, &status) != 0)
        return lastSystemError();
    // In the original's group the copy needs no named entry for it; who is not a member of that
    // group may not move a file into it, and the copy stays where it is.
    gid_t group = status.st_gid;
    if (group != original.group && ::fchown(copy, static_cast<uid_t>(-1), original.group) == 0)
        group = original.group;
    AccessControlList wanted = original.forCopy(status.st_uid, group, ceiling);
    if (!wanted.isMinimal()) {
        // Setting the ACL sets the mode's permission bits from it too.
        const std::string value = wanted.encode();
        if (::fsetxattr(copy, AccessControlList::attributeName, value.data(), value.size(), 0) == 0)
            return {};
        if (errno != EOPNOTSUPP)
            return lastSystemError();
        wanted.users.clear();
        wanted.groups.clear();
        wanted.mask.reset();
    }
    if (::fremovexattr(copy, AccessControlList::attributeName) != 0 && !hasNoAcl(errno))
        return lastSystemError();
    if (::fchmod(copy, (status.st_mode & 07000) | wanted.modeBits()) != 0) {
        // isUnmakeableChange() looks at the file itself: the failure is taken before it does.
        if (const SystemError refused = lastSystemError();
            !isUnmakeableChange(refused.number, copy))
            return refused;
    }
    return {};
}

}  // namespace kelvora
