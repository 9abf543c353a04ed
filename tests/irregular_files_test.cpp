// The list, its backup, the work files and the listing must be regular files: anything else is
// refused with 75 before a byte moves, and the run ends instead of waiting on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "testing/child_run.h"
#include "testing/list_fixtures.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// The leading space counts: the text is 20 characters, which fill columns 5 to 24 of row 23, or
// offset 4 onwards in a zero-based string.
const std::string unknown = " dont know the error";

void makeFifo(const char* name) {
    ASSERT_EQ(::mkfifo(name, 0644), 0) << name;
}

struct Irregular {
    std::string name;
    /// The file put in the way.
    const char* file;
    std::function<void(const char*)> make;
    // Type of the directory entry itself, so a link to a device is listed as a symlink, not as a
    // character file.
    fs::file_type type;
    /// The list is sorted before the file is met (it belongs to the listing).
    bool sortedFirst;
};

void PrintTo(const Irregular& c, std::ostream* out) {
    *out << c.name << ": " << c.file;
}

class IrregularFile : public ::testing::TestWithParam<Irregular> {};

TEST_P(IrregularFile, IsRefusedWith75AndTheRunEnds) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    const Irregular& c = GetParam();
    // When the list is itself the irregular file, a regular dir.lst written first would take the
    // name and make mkfifo or create_symlink fail.
    if (std::string(c.file) != "dir.lst")
        writeFile("dir.lst", joined(records));
    c.make(c.file);

    // Opening a FIFO with nobody at the other end can block for good, so the run has a time limit,
    // and the checks below go on only if it ended.
    const ChildRun run = runProgramInChild("\rn\r", {}, {.seconds = 30});

    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.row23.substr(4, unknown.size()), unknown);
    // symlink_status does not follow links, so this shows that the entry was neither replaced nor
    // removed.
    EXPECT_EQ(fs::symlink_status(c.file).type(), c.type);
    // The list is not read back here: a FIFO could block the test and /dev/zero has no end. The
    // absence of a backup and of sortdir shows instead that no work began.
    if (std::string(c.file) == "dir.lst") {
        EXPECT_FALSE(fs::exists("dir-lst.old"));
        EXPECT_FALSE(fs::exists("sortdir"));
    } else {
        EXPECT_EQ(readFile("dir.lst"), joined(c.sortedFirst ? sortedRecords(records) : records));
    }
}

void makeSymlinkTo(const char* target, const char* name) {
    fs::create_symlink(target, name);
}

// /dev/zero as the list would supply bytes without end, while /dev/null as the backup would accept
// every write and keep nothing. Only the two listing names expect a sorted list.
INSTANTIATE_TEST_SUITE_P(
    InTheWay, IrregularFile,
    ::testing::Values(Irregular{"FifoList", "dir.lst", makeFifo, fs::file_type::fifo, false},
                      Irregular{"ListLinkedToADevice", "dir.lst",
                                [](const char* name) { makeSymlinkTo("/dev/zero", name); },
                                fs::file_type::symlink, false},
                      Irregular{"FifoBackup", "dir-lst.old", makeFifo, fs::file_type::fifo, false},
                      Irregular{"BackupLinkedToADevice", "dir-lst.old",
                                [](const char* name) { makeSymlinkTo("/dev/null", name); },
                                fs::file_type::symlink, false},
                      Irregular{"FifoSortdir", "sortdir", makeFifo, fs::file_type::fifo, false},
                      Irregular{"FifoSortdir2", "sortdir2", makeFifo, fs::file_type::fifo, false},
                      Irregular{"FifoSortdir3", "sortdir3", makeFifo, fs::file_type::fifo, false},
                      Irregular{"FifoSortdir4", "sortdir4", makeFifo, fs::file_type::fifo, false},
                      Irregular{"FifoListing", "dir", makeFifo, fs::file_type::fifo, true},
                      Irregular{"FifoOldListing", "dir.old", makeFifo, fs::file_type::fifo, true}),
    [](const auto& info) { return info.param.name; });

// A hard link is a regular file, so its type alone does not give it away. Both names share one
// inode, and writing the backup would overwrite the list it should preserve.
TEST(Backup, HardLinkToTheListIsNoBackup) {
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(49));
    writeFile("dir.lst", original);
    fs::create_hard_link("dir.lst", "dir-lst.old");

    ProgramRun run;
    run.run("\rn\r");

    EXPECT_EQ(rowText(run.screen(), 23, 5, 24), unknown);
    EXPECT_EQ(readFile("dir.lst"), original);
    // A count of 2 means that neither name was removed or replaced by a new file.
    EXPECT_EQ(fs::hard_link_count("dir.lst"), 2u);
    EXPECT_FALSE(fs::exists("sortdir"));
}

}  // namespace

}  // namespace kelvora
