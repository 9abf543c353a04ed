/*
 * Exercises verifyBackup() on files laid out in a scratch directory and compares what it raises
 * with what is expected. The first test walks a table: each row fixes the backup's state, an
 * optional copy failure and the expected outcome, and the loop lays the files out again, makes the
 * call and compares the failures field by field. The second test covers the early returns, where
 * no backup is looked for.
 */
#include "protection/backup_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "protection/own_file.h"
#include "testing/file_bytes.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

/// What the backup beside the list is before the check.
enum class Backup { Missing, Same, Stale, OthersSame, TheListItself };

struct CopyFailureCase {
    const char* name;
    Backup backup;
    std::optional<CommandReason> copyFailure;
    /// The failure raised: code, errno, file, reason; nothing when the backup passes.
    std::optional<Failure> raised;
};

// A backup that is missing or not the list's bytes after a failed copy raises the copy's cause,
// on the file the copy failed on; what the check finds itself about a backup that is there stays
// its own reason.
TEST(VerifyBackup, AfterAFailedCopyRaisesTheCopysCause) {
    // Must not be empty, or verifyBackup() would return before it looks at the backup. It also
    // differs in length from the stale text below, so that row is settled by the sizes alone.
    const std::string list = "the list's records";
    // Shared by a row where this cause must surface (Missing) and rows where it must not: a
    // matching backup, the list itself and another user's file.
    const CommandReason readOnly{EROFS, CommandFile::Written, "cannot create a file beside it"};
    // Only CommandFile::Read puts the failure on the list; Written and None both name the backup.
    // With errno 0 the interpreter's words become the reason.
    const CopyFailureCase cases[] = {
        {"read-only folder", Backup::Missing, readOnly,
         Failure(ErrorCode::PermissionDenied, EROFS, "dir-lst.old")},
        {"failed read of the list", Backup::Missing,
         CommandReason{EIO, CommandFile::Read, "read error: Input/output error"},
         Failure(ErrorCode::DeviceIoError, EIO, "dir.lst")},
        {"full disk, an old backup left", Backup::Stale,
         CommandReason{ENOSPC, CommandFile::Written, "write error: No space left on device"},
         Failure(ErrorCode::DiskFull, ENOSPC, "dir-lst.old")},
        {"unwritable folder", Backup::Missing,
         CommandReason{EACCES, CommandFile::Written, "cannot create a file beside it"},
         Failure(ErrorCode::PathFileAccessError, EACCES, "dir-lst.old")},
        {"the interpreter out of memory", Backup::Missing,
         CommandReason{ENOMEM, CommandFile::None, "std::bad_alloc"},
         Failure(ErrorCode::OutOfMemory, ENOMEM, "dir-lst.old")},
        // 71 would send the run back to the listing question.
        {"no medium", Backup::Missing,
         CommandReason{ENOMEDIUM, CommandFile::Written, "cannot create a file beside it"},
         Failure(ErrorCode::PathFileAccessError, ENOMEDIUM, "dir-lst.old")},
        {"the interpreter's own reason", Backup::Missing,
         CommandReason{0, CommandFile::None, "Too many parameters"},
         Failure(ErrorCode::PathFileAccessError, "dir-lst.old", "Too many parameters")},
        {"a backup of the same bytes all the same", Backup::Same, readOnly, std::nullopt},
        {"the list under another name", Backup::TheListItself, readOnly,
         Failure(ErrorCode::PathFileAccessError, "dir-lst.old",
                 "is the list itself under another name")},
        {"no copy failure", Backup::Missing, std::nullopt,
         Failure(ErrorCode::PathFileAccessError, ENOENT, "dir-lst.old")},
        // Last: it needs root.
        {"another user's backup", Backup::OthersSame, readOnly,
         Failure(ErrorCode::PathFileAccessError, "dir-lst.old",
                 "belongs to " + ownerWords(alice.uid) + ", not to this run's user")},
    };
    for (const CopyFailureCase& c : cases) {
        // A new directory for each row, so that a Missing row cannot meet a backup written by an
        // earlier one.
        ScratchDirectory dir;
        writeFile("dir.lst", list);
        if (c.backup == Backup::Same || c.backup == Backup::OthersSame)
            writeFile("dir-lst.old", list);
        if (c.backup == Backup::Stale)
            writeFile("dir-lst.old", "older records");
        // A hard link shares device and inode with the list, and its bytes match too, so only the
        // identity comparison can refuse it.
        if (c.backup == Backup::TheListItself)
            std::filesystem::create_hard_link("dir.lst", "dir-lst.old");
        // The skip leaves the whole test, not just this row, so rows placed after it would not run
        // without the right to chown.
        if (c.backup == Backup::OthersSame && ::chown("dir-lst.old", alice.uid, alice.group) != 0)
            GTEST_SKIP() << "needs root: a file of another user's";

        const std::optional<Failure> raised = failureOf([&] {
            verifyBackup(ResolvedName::program("dir.lst"), ResolvedName::command("dir-lst.old"),
                         c.copyFailure);
        });
        // Stops the test on a mismatch; past this point `raised` having a value means `c.raised`
        // has one too, so both can be dereferenced.
        ASSERT_EQ(raised.has_value(), c.raised.has_value()) << c.name;
        if (!raised)
            continue;
        EXPECT_EQ(raised->code(), c.raised->code()) << c.name;
        // Compared apart from the code, because a replaced code keeps its errno: ENOMEDIUM gives
        // PathFileAccessError but is still reported as ENOMEDIUM.
        EXPECT_EQ(raised->osError(), c.raised->osError()) << c.name;
        EXPECT_EQ(raised->fileName(), c.raised->fileName()) << c.name;
        EXPECT_EQ(raised->reason(), c.raised->reason()) << c.name;
    }
}

TEST(VerifyBackup, AnEmptyOrMissingListNeedsNoBackup) {
    // Would surface as DeviceIoError if either call below got as far as the missing backup.
    const CommandReason failure{EIO, CommandFile::Read, "read error: Input/output error"};
    ScratchDirectory dir;
    // No list yet: opening it gives ENOENT, which ends the check quietly.
    EXPECT_EQ(codeOf([&] {
                  verifyBackup(ResolvedName::program("dir.lst"),
                               ResolvedName::command("dir-lst.old"), failure);
              }),
              std::nullopt);
    // Now the list exists with size 0, which ends the check after fstat and before the backup's
    // name is resolved.
    writeFile("dir.lst", "");
    EXPECT_EQ(codeOf([&] {
                  verifyBackup(ResolvedName::program("dir.lst"),
                               ResolvedName::command("dir-lst.old"), failure);
              }),
              std::nullopt);
}

}  // namespace

}  // namespace kelvora
