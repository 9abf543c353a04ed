/*
 * Tests on real files how a ChannelTable treats outputs and list replacements once a list and its
 * backup are guarded. The tests arrange links, modes or contents on disk, call the table, then
 * check the raised Failure or the files themselves. Order matters: an alias case makes its link
 * before the guard is set, while a replacement case changes the list after it, so that the change
 * can be noticed.
 */
#include "protection/list_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "files/channel_table.h"
#include "protection/list_replacement.h"
#include "testing/filled_entry.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// The list holds three 96-byte records, 288 bytes, and the backup the same bytes; "other" has its
// own contents, so a write to the wrong file shows.
class GuardedList : public TempDirTest {
  protected:
    void SetUp() override {
        writeFile("dir.lst", list);
        writeFile("dir-lst.old", list);
        writeFile("other", other);
    }

    /// Opens `name` for output after the list is guarded; the code it raises and its reason.
    std::pair<int, std::string> openOutput(const char* name) {
        table.protection().guardList(ResolvedName::program("dir.lst"),
                                     ResolvedName::command("dir-lst.old"));
        const std::optional<Failure> failure =
            failureOf([&] { table.openOutputFile(ResolvedName::program(name), 2); });
        // Runs whether or not the open failed, so channel 2 is free for the next case.
        table.closeAll();
        if (!failure)
            return {0, ""};
        return {static_cast<int>(failure->code()), failure->reason()};
    }

    ChannelTable table;
    const std::string list = std::string(96 * 3, 'l');
    const std::string other = "other\r\n";
};

TEST_F(GuardedList, OutputThatIsAnotherNameOfAGuardedOrOpenFileIsRefusedUntouched) {
    // The reasons have a precedence: "symlist" leads to the guarded list but is refused as a
    // symbolic link, and "hardlist" has a second hard link but is refused as the list.
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"hardlist", [] { fs::create_hard_link("dir.lst", "hardlist"); },
         "is the list file or its backup under another name"},
        {"hardback", [] { fs::create_hard_link("dir-lst.old", "hardback"); },
         "is the list file or its backup under another name"},
        {"symlist", [] { fs::create_symlink("dir.lst", "symlist"); }, "is a symbolic link"},
        {"symother", [] { fs::create_symlink("other", "symother"); }, "is a symbolic link"},
        {"hardoth", [] { fs::create_hard_link("other", "hardoth"); },
         "has other names (hard links)"},
    };
    for (const auto& c : cases) {
        c.make();
        EXPECT_EQ(openOutput(c.name), std::make_pair(75, std::string(c.reason))) << c.name;
    }
    // A file open on another channel, under a name of its own.
    fs::create_hard_link("other", "open");
    table.openInputFile(ResolvedName::program("other"), 3);
    // "other" has further hard links by now, yet the expected reason is the open channel, which
    // therefore outranks the hard-link reason.
    const std::optional<Failure> open =
        failureOf([&] { table.openOutputFile(ResolvedName::program("open"), 2); });
    ASSERT_TRUE(open);
    EXPECT_EQ(open->code(), ErrorCode::PathFileAccessError);
    EXPECT_EQ(open->reason(), "is a file already open under another name");
    table.closeAll();
    // A refusal that came only after truncating the file would fail here.
    EXPECT_EQ(readFile("dir.lst"), list);
    EXPECT_EQ(readFile("dir-lst.old"), list);
    EXPECT_EQ(readFile("other"), other);
}

TEST_F(GuardedList, OutputsGetNoPermissionTheListLacks) {
    ASSERT_EQ(::chmod("dir.lst", 0640), 0);
    writeFile("sortdir2", "old");
    ASSERT_EQ(::chmod("sortdir2", 0666), 0);
    // With no umask, a new file keeps every bit it is created with, so 0640 on "sortdir" has to
    // come from the list.
    const mode_t mask = ::umask(0);
    table.protection().guardList(ResolvedName::program("dir.lst"),
                                 ResolvedName::command("dir-lst.old"));
    table.openOutputFile(ResolvedName::program("sortdir"), 1);
    table.openOutputFile(ResolvedName::program("sortdir2"), 2);
    table.closeAll();
    ::umask(mask);
    for (const char* name : {"sortdir", "sortdir2"}) {
        struct stat status {};
        ASSERT_EQ(::stat(name, &status), 0);
        // For the existing file, 0666 limited by the list's 0640 leaves 0640.
        EXPECT_EQ(status.st_mode & 0777, 0640u) << name;
    }
}

TEST_F(GuardedList, ReplacementRefusesAListChangedSinceItWasGuarded) {
    const struct {
        const char* change;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"none", [] {}, nullptr},
        {"renamed over",
         [] {
             writeFile("new", "new list");
             fs::rename("new", "dir.lst");
         },
         "was replaced by another file since it was exported"},
        {"removed", [] { fs::remove("dir.lst"); },
         "was replaced by another file since it was exported"},
        {"rewritten in place, same size",
         [] {
             // Again 288 bytes, so the size gives nothing away; the access time is kept and the
             // modification time becomes one second past the epoch.
             writeFile("dir.lst", std::string(96 * 3, 'n'));
             // A clock tick may be coarser than the rewrite: the time moves on all the same.
             const timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
             ::utimensat(AT_FDCWD, "dir.lst", later, 0);
         },
         "was changed since it was exported"},
        {"appended to", [] { std::ofstream("dir.lst", std::ios::app) << "more"; },
         "was changed since it was exported"},
    };
    for (const auto& c : cases) {
        // The previous case may have changed or removed the list, so it is restored before the
        // guard is set.
        writeFile("dir.lst", list);
        table.protection().guardList(ResolvedName::program("dir.lst"),
                                     ResolvedName::command("dir-lst.old"));
        c.make();
        const std::string changed = fs::exists("dir.lst") ? readFile("dir.lst") : "";
        const std::optional<Failure> failure = failureOf([&] {
            auto replacement = table.openReplacement(ResolvedName::program("dir.lst"), 3);
            table.writeRecord(3, 1, filledEntry('s'));
            table.closeAll();
            // Record 1 is new; offset 96 keeps records 2 and 3 from the old list.
            replacement->replaceList(96);
        });
        // A failure inside the lambda can skip its own closeAll.
        table.closeAll();
        if (!c.reason) {
            EXPECT_FALSE(failure) << c.change;
            continue;
        }
        ASSERT_TRUE(failure) << c.change;
        EXPECT_EQ(failure->code(), ErrorCode::PermissionDenied) << c.change;
        EXPECT_EQ(failure->reason(), c.reason) << c.change;
        // The other program's list stays as it wrote it.
        EXPECT_EQ(fs::exists("dir.lst") ? readFile("dir.lst") : "", changed) << c.change;
    }
}

}  // namespace

}  // namespace kelvora
