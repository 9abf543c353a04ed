// The new list keeps what the old one had besides its bytes: owner, group, mode, ACL and
// extended attributes, exactly as getfacl and getfattr show them; and no file the run leaves lets
// anyone do more than the list does, while the list's owner can still read every one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/scratch_directory.h"
#include "testing/shared_folder.h"
#include "testing/shell_output.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// The list's ACL and extended attributes, as the system's tools show them.
std::string attributesOf(const char* name) {
    const auto [aclStatus, acl] = shellOutput(std::string("getfacl -p ") + name);
    const auto [xattrStatus, xattrs] = shellOutput(std::string("getfattr -d -m - ") + name);
    return aclStatus == 0 && xattrStatus == 0 ? acl + xattrs : "no tools";
}

/// Who sorts the list: root, who may give the new list any owner and keep any bit, or the
/// list's owner, an ordinary user.
enum class Runner { Root, ListsOwner };

struct AttributeCase {
    const char* name;
    mode_t mode;
    /// A command that gives the list more (an ACL, attributes; an ACL's mask becomes the group
    /// bits of the mode); empty for none.
    const char* setUp;
    Runner runner = Runner::Root;
    /// The list has a second name, and is rewritten in place.
    bool secondName = false;
};

void PrintTo(const AttributeCase& c, std::ostream* os) {
    *os << c.name;
}

class ListAttributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ListAttributes, AreKeptAndNoCopyIsMoreOpen) {
    const AttributeCase& c = GetParam();
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(30);
    writeFile("dir.lst", joined(records));
    ASSERT_EQ(::chown("dir.lst", nobody.uid, nobody.group), 0);
    ASSERT_EQ(::chmod("dir.lst", c.mode), 0);
    if (c.secondName)
        fs::create_hard_link("dir.lst", "same.lst");
    if (c.runner == Runner::ListsOwner) {
        ASSERT_EQ(::chown(dir.path().c_str(), nobody.uid, nobody.group), 0);
    }
    // An earlier run's listing and its predecessor, open to all.
    for (const char* name : {"dir", "dir.old"}) {
        writeFile(name, "an earlier listing\r\n");
        ASSERT_EQ(::chmod(name, 0666), 0);
    }
    if (*c.setUp != '\0') {
        ASSERT_EQ(std::system(c.setUp), 0) << c.setUp << " (scripts/install-packages test)";
    }
    const std::string before = attributesOf("dir.lst");
    ASSERT_NE(before, "no tools") << "getfacl and getfattr: scripts/install-packages test";
    struct stat listBefore {};
    ASSERT_EQ(::stat("dir.lst", &listBefore), 0);

    const HeadlessRun run = c.runner == Runner::Root ? runHeadless(dir.path(), "\ry\r")
                                                     : runHeadlessAs(nobody, dir.path(), "\ry\r");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
    EXPECT_EQ(attributesOf("dir.lst"), before);
    struct stat listAfter {};
    ASSERT_EQ(::stat("dir.lst", &listAfter), 0);
    EXPECT_EQ(listAfter.st_mode, listBefore.st_mode)
        << std::oct << listAfter.st_mode << " for " << listBefore.st_mode;
    EXPECT_EQ(listAfter.st_ino == listBefore.st_ino, c.secondName) << "the road taken";
    EXPECT_EQ(listAfter.st_uid, listBefore.st_uid);
    EXPECT_EQ(listAfter.st_gid, listBefore.st_gid);
    // Who may read or write a copy, tried as each: the list's owner keeps what she has on the
    // list, and no one gets more. (The copies are root's, with an ACL entry for the list's owner:
    // their mode's group bits show its mask, so the mode alone does not tell.)
    ASSERT_EQ(::chmod(dir.path().c_str(), 0711), 0);
    const TestUser inListsGroup{64005, 64005, {65534}};
    for (const char* name :
         {"dir-lst.old", "sortdir", "sortdir2", "sortdir3", "sortdir4", "dir", "dir.old"}) {
        // Set-id bits on a copy would run it as its owner, who need not be the list's.
        struct stat copy {};
        ASSERT_EQ(::stat(name, &copy), 0);
        EXPECT_EQ(copy.st_mode & 07000, 0u) << name << " took the list's set-id or sticky bits";
        for (const TestUser& user : {nobody, inListsGroup, carol}) {
            for (const int flags : {O_RDONLY, O_WRONLY}) {
                const bool onList = mayOpen(user, "dir.lst", flags);
                const bool onCopy = mayOpen(user, name, flags);
                EXPECT_FALSE(onCopy && !onList)
                    << "uid " << user.uid << " may open " << name << " with " << flags;
                if (user.uid == listBefore.st_uid && flags == O_RDONLY) {
                    EXPECT_EQ(onCopy, onList) << "the list's owner on " << name;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListAttributes,
    ::testing::Values(
        AttributeCase{"Private", 0600, ""}, AttributeCase{"GroupReadable", 0640, ""},
        AttributeCase{"AclAndAttributes", 0640,
                      "setfacl -m u:nobody:rw-,g::r--,m::rw- dir.lst && "
                      "setfattr -n user.note -v keep dir.lst && "
                      "setfattr -n user.empty dir.lst"},
        AttributeCase{"SetIdAndSticky", 07750, ""},
        AttributeCase{"SetIdAndStickyRewrittenInPlace", 07750, "", Runner::Root, true},
        AttributeCase{"SetIdAndStickySortedByItsOwner", 07750, "", Runner::ListsOwner},
        AttributeCase{"SetIdAndStickyRewrittenInPlaceByItsOwner", 07750, "", Runner::ListsOwner,
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
