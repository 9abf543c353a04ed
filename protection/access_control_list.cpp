/*
 * Converts an ACL between its fields, the bytes of the extended attribute and the permission bits
 * of a mode. The decode and encode functions share the tags and sizes below and go through the
 * same little-endian helpers, so a change to the layout has to reach both. Named entries sit in
 * maps keyed by id, which sorts them when they are written.
 */
#include "protection/access_control_list.h"

#include <cstdint>

namespace kelvora {

namespace {

// The attribute's layout: a 4-byte version, then 8-byte entries of a 2-byte tag, 2-byte
// permissions and 4-byte id, all little-endian; the owner's, owning group's, mask's and others'
// entries carry no id.
constexpr std::uint32_t version = 2;
constexpr std::uint16_t ownerTag = 0x01;
constexpr std::uint16_t userTag = 0x02;
constexpr std::uint16_t owningGroupTag = 0x04;
constexpr std::uint16_t groupTag = 0x08;
constexpr std::uint16_t maskTag = 0x10;
constexpr std::uint16_t othersTag = 0x20;
// Fills the id field of entries that carry none; decode reads that field but uses it only for
// named users and groups.
constexpr std::uint32_t noId = 0xFFFFFFFF;
constexpr std::size_t headerSize = 4;
constexpr std::size_t entrySize = 8;
constexpr Permissions allPermissions = 7;

// Starts at the highest byte and shifts down to the lowest, so the bytes 02 01 give 0x0102. The
// caller must make sure that the range lies inside the bytes.
std::uint32_t readNumber(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    // Without the cast, a byte of 0x80 or more could be sign-extended where char is signed and set
    // all the higher bits.
    for (std::size_t i = width; i > 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

// Writes the lowest byte first, the reverse of readNumber: 0x0102 in a width of 2 becomes 02 01.
void appendNumber(std::string& bytes, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void appendEntry(std::string& bytes, std::uint16_t tag, Permissions permissions, std::uint32_t id) {
    appendNumber(bytes, tag, 2);
    appendNumber(bytes, permissions, 2);
    appendNumber(bytes, id, 4);
}

}  // namespace

// Mode 0640 gives the owner 6, the owning group 4 and others 0; file type and set-id bits are
// masked away.
AccessControlList AccessControlList::ofMode(mode_t mode) {
    AccessControlList acl;
    acl.owner = (mode >> 6) & allPermissions;
    acl.owningGroup = (mode >> 3) & allPermissions;
    acl.others = mode & allPermissions;
    return acl;
}

std::optional<AccessControlList> AccessControlList::decode(std::string_view bytes) {
    // The size test must come first: with fewer than 4 bytes the subtraction would wrap and
    // readNumber would run past the end. Three entries, for example, take 4 + 3 * 8 = 28 bytes.
    if (bytes.size() < headerSize || (bytes.size() - headerSize) % entrySize != 0 ||
        readNumber(bytes, 0, 4) != version)
        return std::nullopt;
    AccessControlList acl;
    for (std::size_t at = headerSize; at < bytes.size(); at += entrySize) {
        const auto tag = static_cast<std::uint16_t>(readNumber(bytes, at, 2));
        // Bits beyond read, write and execute are dropped here, so decoded values stay within 0 to
        // 7.
        const Permissions permissions = readNumber(bytes, at + 2, 2) & allPermissions;
        const std::uint32_t id = readNumber(bytes, at + 4, 4);
        switch (tag) {
            case ownerTag:
                acl.owner = permissions;
                break;
            case userTag:
                // If an id comes twice, the later entry replaces the earlier one.
                acl.users[static_cast<uid_t>(id)] = permissions;
                break;
            case owningGroupTag:
                acl.owningGroup = permissions;
                break;
            case groupTag:
                acl.groups[static_cast<gid_t>(id)] = permissions;
                break;
            case maskTag:
                acl.mask = permissions;
                break;
            case othersTag:
                acl.others = permissions;
                break;
            default:
                // One unknown tag refuses the whole value, so an entry is never silently lost.
                return std::nullopt;
        }
    }
    return acl;
}

std::string AccessControlList::encode() const {
    std::string bytes;
    appendNumber(bytes, version, 4);
    appendEntry(bytes, ownerTag, owner, noId);
    // The map yields ids in ascending order, whatever order they were added in.
    for (const auto& [id, permissions] : users)
        appendEntry(bytes, userTag, permissions, id);
    appendEntry(bytes, owningGroupTag, owningGroup, noId);
    for (const auto& [id, permissions] : groups)
        appendEntry(bytes, groupTag, permissions, id);
    // An unset mask writes no entry, which differs from a mask of 0, which grants the group class
    // nothing.
    if (mask)
        appendEntry(bytes, maskTag, *mask, noId);
    appendEntry(bytes, othersTag, others, noId);
    return bytes;
}

mode_t AccessControlList::modeBits() const {
    // With owner 7, owning group 5, mask 4 and others 0 the result is 0740: the mask takes the
    // group's place. Each field must stay within 0 to 7, or its bits would spill into the next
    // class.
    return static_cast<mode_t>(owner << 6 | (mask ? *mask : owningGroup) << 3 | others);
}

}  // namespace kelvora
