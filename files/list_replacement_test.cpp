/*
 * Checks when a list file on disk gives way to newly written records and what is left behind when
 * it does not. The fixture writes two records through a ChannelTable, closes the channel and hands
 * back the replacement, whose fate each test then decides: replaceList puts the new contents in
 * place, destroying it abandons them. The old list is longer than the new records, so the tests
 * also see its remaining bytes carried over.
 */
#include "protection/list_replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/channel_table.h"
#include "testing/file_bytes.h"
#include "testing/filled_entry.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

class Replacement : public TempDirTest {
  protected:
    /// Writes records of 'n' and 'm' on `channel` 3 through a replacement of `name`.
    std::unique_ptr<ListReplacement> writeTwoRecords(const char* name) {
        // The caller owns the replacement, while the table owns the channel that fills it. The
        // channel is closed before the return, so both records have left its block by the time
        // replaceList runs.
        std::unique_ptr<ListReplacement> replacement =
            table.openReplacement(ResolvedName::program(name), 3);
        table.writeRecord(3, 1, filledEntry('n'));
        table.writeRecord(3, 2, filledEntry('m'));
        table.closeAll();
        return replacement;
    }

    ChannelTable table;
    // Four whole records and a 40-byte tail, 424 bytes in all: a copy that counted whole records
    // would lose the tail.
    const std::string old = std::string(96 * 4, 'o') + std::string(40, 'p');
};

TEST_F(Replacement, TakesTheListsPlaceWholeOnlyWhenComplete) {
    writeFile("dir.lst", old);
    ASSERT_EQ(::chmod("dir.lst", 0640), 0);
    ASSERT_EQ(::chown("dir.lst", 65534, 65534), 0);

    std::unique_ptr<ListReplacement> replacement = writeTwoRecords("DIR.LST");
    // Written but not complete: the list is untouched and the new file has no name.
    EXPECT_EQ(readFile("dir.lst"), old);
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"dir.lst"});

    // The argument is a length in bytes: 0 to 191 come from the new records, and the 232 bytes
    // from 192 on come from the old list.
    replacement->replaceList(2 * 96);
    EXPECT_EQ(readFile("dir.lst"), std::string(96, 'n') + std::string(96, 'm') + old.substr(192));
    struct stat status {};
    ASSERT_EQ(::stat("dir.lst", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"dir.lst"});
}

TEST_F(Replacement, AbandonedLeavesTheListAndTheFolderAsTheyWere) {
    writeFile("dir.lst", old);
    writeTwoRecords("dir.lst").reset();
    EXPECT_EQ(readFile("dir.lst"), old);
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"dir.lst"});
}

TEST_F(Replacement, ListReachedThroughSymlinksIsReplacedAtItsTarget) {
    fs::create_directories("data/real");
    writeFile("data/real/dir.lst", old);
    fs::create_symlink("real/dir.lst", "data/hop.lst");
    // A relative link counts from its own folder, so dir.lst leads to data/hop.lst and that one to
    // data/real/dir.lst.
    fs::create_symlink("data/hop.lst", "dir.lst");

    writeTwoRecords("dir.lst")->replaceList(2 * 96);

    EXPECT_TRUE(fs::is_symlink("dir.lst"));
    EXPECT_TRUE(fs::is_symlink("data/hop.lst"));
    EXPECT_EQ(readFile("data/real/dir.lst"),
              std::string(96, 'n') + std::string(96, 'm') + old.substr(2 * 96));
    EXPECT_EQ(filesIn("data/real"), std::vector<std::string>{"dir.lst"});
}

TEST_F(Replacement, ListThatMayNotBeWrittenIsRefusedWith75) {
    // Anyone may create and rename in the folder, so the refusal has to come from the list's own
    // mode 0444.
    fs::permissions(dir(), fs::perms::all);
    writeFile("dir.lst", old);
    ASSERT_EQ(::chmod("dir.lst", 0444), 0);
    ASSERT_EQ(::chown("dir.lst", 65534, 65534), 0);
    std::vector<int> codes = codesInChild([] {
        if (!becomeNobody())
            return std::vector<int>{childSetupRefused};
        ChannelTable table;
        return std::vector<int>{
            codeNumber([&] { table.openReplacement(ResolvedName::program("dir.lst"), 3); })};
    });
    if (setupRefused(codes))
        GTEST_SKIP() << "needs root: setresuid to the unprivileged user";
    EXPECT_EQ(codes, std::vector<int>{75});
    EXPECT_EQ(readFile("dir.lst"), old);
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"dir.lst"});
}

// A list with a second name is rewritten where it is, and only over a backup: without one the
// replacement refuses and leaves the list, under both names, as it was.
TEST_F(Replacement, ListWithOtherNamesIsRewrittenInPlaceOnlyOverABackup) {
    writeFile("dir.lst", old);
    fs::create_hard_link("dir.lst", "same.lst");
    const std::optional<Failure> refused =
        failureOf([&] { writeTwoRecords("dir.lst")->replaceList(2 * 96); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), ErrorCode::PathFileAccessError);
    EXPECT_EQ(refused->reason(), "cannot be rewritten in place without a backup");
    // Both names share one inode, so same.lst would show even a partial rewrite.
    EXPECT_EQ(readFile("same.lst"), old);

    writeFile("dir-lst.old", old);
    table.protection().guardList(ResolvedName::program("dir.lst"),
                                 ResolvedName::command("dir-lst.old"));
    EXPECT_EQ(writeTwoRecords("dir.lst")->replaceList(2 * 96), ListReplacement::Road::InPlace);
    EXPECT_EQ(readFile("same.lst"), std::string(96, 'n') + std::string(96, 'm') + old.substr(192));
    // Renaming a new file over dir.lst would leave a count of 1.
    EXPECT_EQ(fs::hard_link_count("dir.lst"), 2u);
}

}  // namespace

}  // namespace kelvora
