// A list its owner shares with a colleague (an ACL entry, or the group's write permission) stays
// hers when the colleague sorts it: the list keeps its inode, owner, group, mode and ACL, being
// rewritten in place, and every copy the run makes can be read by exactly those who could read
// the list: its owner among them, no one else. A list with other names (hard links) is rewritten
// in place too, whichever name it is sorted through, so that every name sees the sorted list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testing/list_fixtures.h"
#include "testing/shared_folder.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// The file's access ACL as the system stores it; empty for none.
std::string aclBytesOf(const fs::path& path) {
    char buffer[4096];
    const ssize_t size = ::getxattr(path.c_str(), "system.posix_acl_access", buffer, sizeof buffer);
    return size > 0 ? std::string(buffer, static_cast<std::size_t>(size)) : "";
}

struct SharedListCase {
    const char* name;
    SharedKind folder;
    mode_t mode;
    /// The list's group: the team's, or alice's own.
    bool teamGroup;
    /// What `setfacl -m` adds to the list; empty for nothing.
    const char* acl;
    /// Who, besides alice, may read the list, and who may not.
    std::vector<TestUser> readers;
    std::vector<TestUser> others;
};

void PrintTo(const SharedListCase& c, std::ostream* os) {
    *os << c.name;
}

class SharedList : public ::testing::TestWithParam<SharedListCase> {};

TEST_P(SharedList, StaysItsOwnersAndItsCopiesReadableByItsReadersAlone) {
    const SharedListCase& c = GetParam();
    const SharedFolder shared(c.folder);
    const fs::path listPath = shared.path() / "dir.lst";
    const std::vector<std::string> records = mixedCaseRecords(30);
    shared.writeAs(alice, "dir.lst", joined(records), c.mode);
    ASSERT_EQ(::chown(listPath.c_str(), alice.uid, c.teamGroup ? team : alice.group), 0);
    if (*c.acl != '\0') {
        const std::string command = std::string("setfacl -m ") + c.acl + " " + listPath.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command << " (scripts/install-packages test)";
    }
    // Bob's listing of an earlier run, open to all: it becomes dir.old.
    shared.writeAs(bob, "dir", "an earlier listing\r\n", 0666);
    struct stat before {};
    ASSERT_EQ(::stat(listPath.c_str(), &before), 0);
    const std::string aclBefore = aclBytesOf(listPath);

    const HeadlessRun run = runHeadlessAs(bob, shared.path(), "\ry\r");
    if (run.status == childSetupRefused)
        GTEST_SKIP() << run.error;

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(readFile(listPath), joined(sortedRecords(records)));
    EXPECT_EQ(readFile(shared.path() / "dir-lst.old"), joined(records));
    struct stat after {};
    ASSERT_EQ(::stat(listPath.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the list was replaced, not rewritten";
    EXPECT_EQ(after.st_uid, alice.uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(aclBytesOf(listPath), aclBefore);
    for (const char* copy :
         {"dir-lst.old", "sortdir", "sortdir2", "sortdir3", "sortdir4", "dir", "dir.old"}) {
        const fs::path path = shared.path() / copy;
        EXPECT_TRUE(mayOpen(alice, path, O_RDONLY)) << "alice may not read " << copy;
        for (const TestUser& reader : c.readers)
            EXPECT_TRUE(mayOpen(reader, path, O_RDONLY)) << "uid " << reader.uid << " on " << copy;
        for (const TestUser& other : c.others)
            EXPECT_FALSE(mayOpen(other, path, O_RDONLY)) << "uid " << other.uid << " on " << copy;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, SharedList,
    ::testing::Values(
        SharedListCase{"PrivateWithAnAclEntryInTheGroupFolder",
                       SharedKind::GroupFolder,
                       0600,
                       true,
                       "u:64002:rw",
                       {},
                       {carol, nobody}},
        SharedListCase{"PrivateWithAnAclEntryInTheStickyFolder",
                       SharedKind::StickyFolder,
                       0600,
                       false,
                       "u:64002:rw",
                       {},
                       {carol, nobody}},
        SharedListCase{
            "WritableByTheTeam", SharedKind::GroupFolder, 0660, true, "", {carol}, {nobody}},
        SharedListCase{"ReadableByHerOwnGroupWithAnAclEntryInTheStickyFolder",
                       SharedKind::StickyFolder,
                       0640,
                       false,
                       "u:64002:rw",
                       {},
                       {carol, nobody}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinkedName {
    const char* name;
    /// The list's name as typed, and its backup's path.
    const char* typed;
    const char* backup;
};

void PrintTo(const LinkedName& c, std::ostream* os) {
    *os << c.name;
}

class HardLinkedList : public ::testing::TestWithParam<LinkedName> {};

TEST_P(HardLinkedList, IsSortedUnderEveryName) {
    const LinkedName& c = GetParam();
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(30);
    writeFile("dir.lst", joined(records));
    fs::create_directory("other");
    fs::create_hard_link("dir.lst", "other/same.lst");
    struct stat before {};
    ASSERT_EQ(::stat("dir.lst", &before), 0);

    const HeadlessRun run = runHeadless(dir.path(), std::string(c.typed) + "\rn\r");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    for (const char* name : {"dir.lst", "other/same.lst"}) {
        EXPECT_EQ(readFile(name), joined(sortedRecords(records))) << name;
        struct stat after {};
        ASSERT_EQ(::stat(name, &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << name;
        EXPECT_EQ(after.st_nlink, 2u) << name;
    }
    EXPECT_EQ(readFile(c.backup), joined(records));
}

INSTANTIATE_TEST_SUITE_P(Names, HardLinkedList,
                         ::testing::Values(LinkedName{"ItsFirstName", "", "dir-lst.old"},
                                           LinkedName{"ItsSecondName", "other\\same",
                                                      "other/same-lst.old"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
