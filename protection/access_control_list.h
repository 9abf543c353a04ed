#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

/// Read, write and execute as a class of a mode or an ACL entry holds them (4, 2, 1).
using Permissions = unsigned;

/// A file's access ACL as the kernel keeps it: the owner's, the owning group's and everyone
/// else's permissions, and the named users and groups with the mask that bounds them and the
/// owning group. A file without one is described by its mode alone: no named entries, no mask.
struct AccessControlList {
    /// The name of the extended attribute that holds a file's access ACL.
    static constexpr const char* attributeName = "system.posix_acl_access";

    Permissions owner = 0;
    Permissions owningGroup = 0;
    Permissions others = 0;
    std::map<uid_t, Permissions> users;
    std::map<gid_t, Permissions> groups;
    std::optional<Permissions> mask;

    /// The ACL that a mode's permission bits amount to.
    static AccessControlList ofMode(mode_t mode);
    /// The ACL held in the attribute's value `bytes`; nothing when they are not one.
    static std::optional<AccessControlList> decode(std::string_view bytes);
    /// The attribute's value for this ACL, its entries in the order the kernel wants.
    std::string encode() const;

    /// No named entries: the mode alone says it all.
    bool isMinimal() const { return users.empty() && groups.empty(); }
    /// The permission bits of the mode that go with it; the group's show the mask, if any.
    mode_t modeBits() const;
    /// What an entry of the group class grants in effect: `entry` cut by the mask.
    Permissions effective(Permissions entry) const { return mask ? entry & *mask : entry; }

    bool operator==(const AccessControlList&) const = default;
};

}  // namespace kelvora
