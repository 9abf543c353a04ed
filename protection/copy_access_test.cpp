/*
 * Tests the access a copy gets from its original at three levels. AccessControlList is checked
 * against the bytes setfacl stores, forCopy() against a table of pure calculations that touch no
 * file, and giveAccess() against real files, whose access is read back through FileAccess::of()
 * and the raw attribute. The last test repeats this on a ramfs mounted in a child process, where
 * only the mode can carry the access.
 */
#include "protection/copy_access.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_handle.h"
#include "testing/file_bytes.h"
#include "testing/test_support.h"

namespace kelvora {

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// AccessControlList; a failed comparison then prints the entries.
void PrintTo(const AccessControlList& acl, std::ostream* os) {
    *os << "owner " << acl.owner << ", group " << acl.owningGroup << ", others " << acl.others;
    for (const auto& [user, permissions] : acl.users)
        *os << ", user " << user << ":" << permissions;
    for (const auto& [group, permissions] : acl.groups)
        *os << ", group " << group << ":" << permissions;
    if (acl.mask)
        *os << ", mask " << *acl.mask;
}

namespace {

/// The stored access ACL of `path`; empty for none.
std::string storedAcl(const std::string& path) {
    char buffer[1024];
    const ssize_t size =
        ::getxattr(path.c_str(), AccessControlList::attributeName, buffer, sizeof buffer);
    // An error gives the same empty string as a missing attribute, and so would a value too long
    // for the buffer.
    return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : "";
}

// Builds an expected ACL from octal digits, 4 for read, 2 for write and 1 for execute. With the
// defaults it is the minimal ACL that a plain mode expresses.
AccessControlList acl(Permissions owner, Permissions group, Permissions others,
                      std::map<uid_t, Permissions> users = {},
                      std::map<gid_t, Permissions> groups = {},
                      std::optional<Permissions> mask = std::nullopt) {
    return {owner, group, others, std::move(users), std::move(groups), mask};
}

class Acl : public TempDirTest {};

// The attribute's bytes as the system's own tool writes them read as the entries it was given,
// and the entries written back are the same bytes, which the kernel takes.
TEST_F(Acl, ReadsAndWritesTheSystemsOwnFormat) {
    writeFile("listed", "x");
    // Fixes the three base classes whatever the umask was; they come back as 6, 4 and 0 in the
    // entries read below.
    ASSERT_EQ(::chmod("listed", 0640), 0);
    ASSERT_EQ(std::system("setfacl -m u:64001:rw,u:64003:r,g:64000:r,m::rw listed"), 0)
        << "setfacl: scripts/install-packages test";
    const std::string bytes = storedAcl("listed");
    const std::optional<AccessControlList> read = AccessControlList::decode(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, acl(6, 4, 0, {{64001, 6}, {64003, 4}}, {{64000, 4}}, 6));
    // With a mask present, the mode's group bits show the mask (6) and not the owning group's own
    // entry (4), hence 0660 although the file was set to 0640.
    EXPECT_EQ(read->modeBits(), 0660u);
    EXPECT_EQ(read->encode(), bytes);

    writeFile("other", "y");
    ASSERT_EQ(::setxattr("other", AccessControlList::attributeName, bytes.data(), bytes.size(), 0),
              0);
    EXPECT_EQ(storedAcl("other"), bytes);
    // An empty value, one cut to seven bytes and one with its first byte changed must each be
    // refused rather than read in part.
    for (const std::string& broken : {std::string(), bytes.substr(0, 7), "\x01" + bytes.substr(1)})
        EXPECT_FALSE(AccessControlList::decode(broken));
}

// One call of forCopy(): the original's owner, group and ACL, then the copy's owner, group and
// ceiling, and the ACL that must result.
struct CopyCase {
    const char* name;
    FileAccess original;
    uid_t copyOwner;
    gid_t copyGroup;
    mode_t ceiling;
    AccessControlList expected;
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyOfAFile : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyOfAFile, IsReachableByNoOneTheOriginalKeepsOut) {
    const CopyCase& c = GetParam();
    EXPECT_EQ(c.original.forCopy(c.copyOwner, c.copyGroup, c.ceiling), c.expected);
}

// In NamedEntriesCutByTheMask the mask 4 turns user 12's 6, group 30's 7 and the owning group's 6
// into 4 each, and the new mask is their union, 4. In AnotherUsersFileKeepsHerUnderAnyCeiling the
// ceiling 0600 leaves the group class nothing, yet owner 11 keeps her 4 by name. In
// CopyInAnotherGroup the 4 of group 20 moves to a named entry and the copy's own group gets 0;
// when group 20 had nothing, no entry is added and the ACL stays minimal, without a mask.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyOfAFile,
    ::testing::Values(
        CopyCase{"OwnFileInItsGroup", {10, 20, acl(6, 4, 0)}, 10, 20, 0666, acl(6, 4, 0)},
        CopyCase{
            "OwnFileUnderANarrowerCeiling", {10, 20, acl(6, 4, 4)}, 10, 20, 0600, acl(6, 0, 0)},
        CopyCase{"AnotherUsersPrivateFile",
                 {11, 20, acl(6, 0, 0)},
                 10,
                 20,
                 0644,
                 acl(6, 0, 0, {{11, 6}}, {}, 6)},
        CopyCase{"AnotherUsersFileKeepsHerUnderAnyCeiling",
                 {11, 20, acl(4, 0, 0)},
                 10,
                 20,
                 0600,
                 acl(4, 0, 0, {{11, 4}}, {}, 4)},
        CopyCase{"TheCopysOwnerNamedInTheAcl",
                 {11, 20, acl(6, 0, 0, {{10, 6}, {12, 4}}, {}, 6)},
                 10,
                 20,
                 0666,
                 acl(6, 0, 0, {{11, 6}, {12, 4}}, {}, 6)},
        CopyCase{"NamedEntriesCutByTheMask",
                 {10, 20, acl(6, 6, 0, {{12, 6}}, {{30, 7}}, 4)},
                 10,
                 20,
                 0666,
                 acl(6, 4, 0, {{12, 4}}, {{30, 4}}, 4)},
        CopyCase{"CopyInAnotherGroup",
                 {10, 20, acl(6, 4, 4)},
                 10,
                 21,
                 0666,
                 acl(6, 0, 4, {}, {{20, 4}}, 4)},
        CopyCase{"CopyInAnotherGroupThatGetsNothing",
                 {10, 20, acl(6, 0, 0)},
                 10,
                 21,
                 0666,
                 acl(6, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Given to a real file, the access is what the file then has, and an ACL it had before (from a
// folder's default ACL, say) gives way to it.
TEST_F(Acl, GivenToAFileReplacesWhatItHad) {
    writeFile("copy", "z");
    // Leaves an entry for user 64003 that neither original below has, so any trace of it would
    // show that the old ACL survived.
    ASSERT_EQ(std::system("setfacl -m u:64003:rw copy"), 0);
    // Reading is enough here: changing the mode or the ACL depends on owning the file, not on how
    // it was opened.
    const FileHandle copy(::open("copy", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(copy.valid());
    struct stat status {};
    ASSERT_EQ(::fstat(copy.get(), &status), 0);

    // Takes the copy's own group, so giveAccess() has no group to change; the differing owner
    // alone calls for a named entry and thus a stored ACL.
    const FileAccess privateOfAnother{64001, status.st_gid, acl(6, 0, 0)};
    EXPECT_EQ(giveAccess(copy.get(), privateOfAnother, 0666).error(), 0);
    SystemResult<FileAccess> now = FileAccess::of(copy.get());
    ASSERT_TRUE(now.ok());
    EXPECT_EQ(now.value().acl, acl(6, 0, 0, {{64001, 6}}, {}, 6));

    // Same owner and group as the copy, so the result is minimal and giveAccess() takes its other
    // path: it removes the attribute and sets the mode.
    const FileAccess ownGroupReadable{status.st_uid, status.st_gid, acl(6, 4, 0)};
    EXPECT_EQ(giveAccess(copy.get(), ownGroupReadable, 0666).error(), 0);
    now = FileAccess::of(copy.get());
    ASSERT_TRUE(now.ok());
    EXPECT_EQ(now.value().acl, acl(6, 4, 0));
    EXPECT_EQ(storedAcl("copy"), "");
    // Read again, since `status` still holds the mode from before both calls.
    ASSERT_EQ(::fstat(copy.get(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Where the file system keeps no ACLs (ramfs keeps no extended attributes at all), a file's
// access is its mode, and a copy gets what the mode can say of the access it should have: the
// named entries, its original's owner among them, are left out rather than the copy refused.
TEST_F(Acl, WithoutAclsOnTheFileSystemIsTheModeAlone) {
    // The child hands its results back as integers, so each check becomes one element of the
    // vector, in the order compared at the end.
    const std::vector<int> answers = codesInChild([] {
        std::filesystem::create_directory("ram");
        // The mount is tried only once privateMounts() has succeeded.
        if (!privateMounts() || ::mount("ram", "ram", "ramfs", 0, nullptr) != 0)
            return std::vector<int>{childSetupRefused};
        writeFile("ram/copy", "z");
        const FileHandle copy(::open("ram/copy", O_RDONLY | O_CLOEXEC));
        struct stat status {};
        // Starts with group read set, so that the 0600 found at the end can only come from
        // giveAccess().
        if (::fchmod(copy.get(), 0640) != 0 || ::fstat(copy.get(), &status) != 0)
            return std::vector<int>{childUnexpectedFailure};
        const SystemResult<FileAccess> read = FileAccess::of(copy.get());
        const FileAccess privateOfAnother{64001, status.st_gid, acl(6, 0, 0)};
        // The wanted ACL names user 64001; setting it is answered with EOPNOTSUPP, the named
        // entries and mask are dropped, and the remaining 6, 0, 0 is applied as mode 0600.
        const int given = giveAccess(copy.get(), privateOfAnother, 0666).error();
        ::fstat(copy.get(), &status);
        return std::vector<int>{read.ok() && read.value().acl == acl(6, 4, 0), given,
                                (status.st_mode & 0777) == 0600};
    });
    // Reports a refused setup with its own message, apart from a wrong answer.
    ASSERT_NE(answers, std::vector<int>{childSetupRefused}) << "no ramfs here";
    EXPECT_EQ(answers, (std::vector<int>{true, 0, true}));
}

}  // namespace

}  // namespace kelvora
