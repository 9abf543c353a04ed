// In a folder shared with other users, a file another user made where the run writes one of its
// own (a work file, the listing, dir.old, the backup) never receives a record: in a group's
// folder a file of the run's user takes its place, and in a sticky folder, where it cannot, the
// run refuses with 75 before writing anything there, naming the file and its owner. Whatever
// happens, no file the run leaves is readable by anyone who could not read the list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/file_handle.h"
#include "testing/list_fixtures.h"
#include "testing/shared_folder.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// What the other user's file holds before the run.
enum class Holding { Notes, TheList, Nothing };

struct ForeignFileCase {
    /// The file alice made before bob's run.
    const char* file;
    SharedKind folder;
    Holding holding;
    /// Its mode: open to all, or one that does not let bob write it.
    mode_t mode;
    /// Whether bob's list ends sorted: in the sticky folder, only where the refusal comes after
    /// the rebuild (the listings).
    bool sorted;
};

void PrintTo(const ForeignFileCase& c, std::ostream* os) {
    *os << c.file << " in the " << sharedKindName(c.folder) << ", mode " << std::oct << c.mode;
}

std::string caseName(const ::testing::TestParamInfo<ForeignFileCase>& info) {
    static const char* const holdings[] = {"", "HoldingTheList", "Empty"};
    std::string name = info.param.file;
    std::erase(name, '.');
    std::erase(name, '-');
    return name + holdings[static_cast<int>(info.param.holding)] +
           (info.param.mode == 0666 ? "" : "ReadOnly") + "In" + sharedKindName(info.param.folder);
}

/// What a file `descriptor` is open on holds now.
std::string bytesOf(int descriptor) {
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(descriptor, buffer, sizeof buffer, at);
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

class ForeignFile : public ::testing::TestWithParam<ForeignFileCase> {};

TEST_P(ForeignFile, NeverReceivesARecordAndIsReplacedOrRefused) {
    const ForeignFileCase& c = GetParam();
    const SharedFolder shared(c.folder);
    const std::vector<std::string> records = mixedCaseRecords(30);
    const std::string list = joined(records);
    const std::string earlierListing = "bob's earlier listing\r\n";
    shared.writeAs(bob, "dir.lst", list, 0600);
    if (std::string(c.file) != "dir")
        shared.writeAs(bob, "dir", earlierListing, 0600);
    const std::string hers = c.holding == Holding::TheList ? list
                             : c.holding == Holding::Notes ? "alice's own notes\n"
                                                           : "";
    shared.writeAs(alice, c.file, hers, c.mode);
    // Alice keeps her file open: whatever reaches it, she sees.
    const FileHandle kept(::open((shared.path() / c.file).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(kept.valid());

    const HeadlessRun run = runHeadlessAs(bob, shared.path(), "\ry\r");
    if (run.status == childSetupRefused)
        GTEST_SKIP() << run.error;

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(bytesOf(kept.get()), hers) << "alice's file changed";
    struct stat herFile {};
    ASSERT_EQ(::fstat(kept.get(), &herFile), 0);
    EXPECT_EQ(herFile.st_uid, alice.uid);
    EXPECT_EQ(readFile(shared.path() / "dir.lst"),
              c.sorted ? joined(sortedRecords(records)) : list);
    const std::string refusal = std::string("kelvora: error 75: Path/File access error: ") +
                                c.file +
                                ": belongs to uid 64001, and this run may not put a file of its "
                                "own in its place\n";
    if (c.folder == SharedKind::StickyFolder) {
        EXPECT_NE(run.error.find(refusal), std::string::npos) << run.error;
        // Refused before the copy of the old listing: the listing is left as it was.
        if (std::string(c.file) == "dir.old") {
            EXPECT_EQ(readFile(shared.path() / "dir"), earlierListing);
        }
    } else {
        EXPECT_EQ(run.error, "");
        struct stat nowThere {};
        ASSERT_EQ(::stat((shared.path() / c.file).c_str(), &nowThere), 0);
        EXPECT_EQ(nowThere.st_uid, bob.uid) << c.file << " is bob's own now";
        EXPECT_NE(nowThere.st_ino, herFile.st_ino);
    }
    // Nothing bob's run leaves is readable by those who could not read his list.
    for (const std::string& name : filesIn(shared.path())) {
        struct stat status {};
        ASSERT_EQ(::stat((shared.path() / name).c_str(), &status), 0);
        if (status.st_uid != bob.uid)
            continue;
        for (const TestUser& other : {alice, carol})
            EXPECT_FALSE(mayOpen(other, shared.path() / name, O_RDONLY))
                << "uid " << other.uid << " may read " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignFile,
    ::testing::Values(
        ForeignFileCase{"sortdir", SharedKind::GroupFolder, Holding::Notes, 0666, true},
        ForeignFileCase{"sortdir2", SharedKind::GroupFolder, Holding::Notes, 0666, true},
        ForeignFileCase{"sortdir3", SharedKind::GroupFolder, Holding::Notes, 0666, true},
        ForeignFileCase{"sortdir4", SharedKind::GroupFolder, Holding::Notes, 0666, true},
        ForeignFileCase{"dir", SharedKind::GroupFolder, Holding::Notes, 0666, true},
        ForeignFileCase{"dir.old", SharedKind::GroupFolder, Holding::Nothing, 0666, true},
        ForeignFileCase{"dir-lst.old", SharedKind::GroupFolder, Holding::TheList, 0666, true},
        ForeignFileCase{"sortdir", SharedKind::GroupFolder, Holding::Notes, 0644, true},
        ForeignFileCase{"sortdir3", SharedKind::GroupFolder, Holding::Notes, 0644, true},
        ForeignFileCase{"sortdir", SharedKind::StickyFolder, Holding::Notes, 0666, false},
        ForeignFileCase{"sortdir", SharedKind::StickyFolder, Holding::Notes, 0644, false},
        ForeignFileCase{"sortdir2", SharedKind::StickyFolder, Holding::Notes, 0666, false},
        ForeignFileCase{"sortdir3", SharedKind::StickyFolder, Holding::Notes, 0666, false},
        ForeignFileCase{"sortdir4", SharedKind::StickyFolder, Holding::Notes, 0666, false},
        ForeignFileCase{"dir", SharedKind::StickyFolder, Holding::Notes, 0666, true},
        ForeignFileCase{"dir.old", SharedKind::StickyFolder, Holding::Nothing, 0666, true},
        ForeignFileCase{"dir-lst.old", SharedKind::StickyFolder, Holding::Notes, 0666, false},
        ForeignFileCase{"dir-lst.old", SharedKind::StickyFolder, Holding::TheList, 0666, false}),
    caseName);

// Without a listing to copy, the run writes no dir.old: another user's stays hers, as it was.
TEST(ForeignFile, OldListingLeftWhereThereIsNoListingToCopy) {
    const SharedFolder shared(SharedKind::GroupFolder);
    const std::vector<std::string> records = mixedCaseRecords(30);
    shared.writeAs(bob, "dir.lst", joined(records), 0600);
    shared.writeAs(alice, "dir.old", "alice's old listing\r\n", 0666);

    const HeadlessRun run = runHeadlessAs(bob, shared.path(), "\ry\r");
    if (run.status == childSetupRefused)
        GTEST_SKIP() << run.error;

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(readFile(shared.path() / "dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile(shared.path() / "dir.old"), "alice's old listing\r\n");
    struct stat status {};
    ASSERT_EQ(::stat((shared.path() / "dir.old").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, alice.uid);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
}

}  // namespace

}  // namespace kelvora
