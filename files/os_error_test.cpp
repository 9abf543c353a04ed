/*
 * Checks which error code and details a failed system call becomes, first by asking the mapping
 * directly and then by provoking real failures through a ChannelTable. Failures that need another
 * user, a resource limit or a mount are set up in a child process, so the test process itself
 * stays as it was. The child returns its results as a vector of integers, in which 0 stands for
 * success and setup trouble has its own marker. The test skips on that marker before it compares
 * the rest.
 */
#include "core/os_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "files/channel_table.h"
#include "files/record_channel.h"
#include "files/text_output_channel.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

using Codes = std::vector<int>;

// The same errno gives different codes by operation. ENOENT means a missing file when opening for
// input but a missing path when opening for output, and ENOSPC is TooManyFiles on opening but
// DiskFull on writing.
TEST(OsErrorTable, CodesForEachKindOfOperation) {
    using Op = FileOperation;
    struct Case {
        Op operation;
        int error;
        ErrorCode code;
    } cases[] = {
        {Op::OpenTextInput, ENOENT, ErrorCode::FileNotFound},
        {Op::OpenTextOutput, ENOENT, ErrorCode::PathNotFound},
        {Op::OpenRecord, ENOTDIR, ErrorCode::PathNotFound},
        {Op::OpenTextInput, EACCES, ErrorCode::PathFileAccessError},
        {Op::OpenRecord, EISDIR, ErrorCode::PathFileAccessError},
        {Op::OpenTextOutput, EROFS, ErrorCode::PermissionDenied},
        {Op::Write, ETXTBSY, ErrorCode::PermissionDenied},
        {Op::OpenRecord, EAGAIN, ErrorCode::PermissionDenied},
        {Op::OpenRecord, ENOSPC, ErrorCode::TooManyFiles},
        {Op::OpenTextOutput, EDQUOT, ErrorCode::TooManyFiles},
        {Op::Write, ENOSPC, ErrorCode::DiskFull},
        {Op::Close, EDQUOT, ErrorCode::DiskFull},
        {Op::Write, EFBIG, ErrorCode::DiskFull},
        {Op::OpenTextOutput, EMFILE, ErrorCode::TooManyFiles},
        {Op::OpenTextInput, ENFILE, ErrorCode::FileNotFound},
        {Op::OpenRecord, EMFILE, ErrorCode::PathFileAccessError},
        {Op::Read, ENOMEDIUM, ErrorCode::DiskNotReady},
        {Op::OpenTextInput, ENOMEDIUM, ErrorCode::DiskNotReady},
        {Op::Read, EIO, ErrorCode::DeviceIoError},
        {Op::OpenRecord, EMEDIUMTYPE, ErrorCode::DiskMediaError},
        {Op::OpenTextOutput, ENAMETOOLONG, ErrorCode::BadFileName},
        {Op::Read, EBADF, ErrorCode::PathFileAccessError},
        {Op::Write, EBADF, ErrorCode::PathFileAccessError},
        {Op::OpenTextInput, EINVAL, ErrorCode::FileNotFound},
        {Op::OpenTextOutput, EINVAL, ErrorCode::TooManyFiles},
    };
    for (const Case& c : cases) {
        // The operation and errno are printed because a failing row could not be told from the
        // others by the line number.
        EXPECT_EQ(osErrorCode(c.operation, c.error), c.code)
            << "operation " << static_cast<int>(c.operation) << ", errno " << c.error;
    }
}

/// Real refusals by the system, each provoked in a child process that changes its user, its
/// limits or its mounts.
class SystemRefusals : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Other users may enter the folder and read in it but not create files, which
        // RefusedAccessRaises75 relies on once its child has given up its rights.
        std::filesystem::permissions(dir(), std::filesystem::perms(0755));
    }
};

// GTEST_SKIP returns from the function it stands in, so this belongs directly in the test body,
// after the child has run and before its codes are compared.
#define SKIP_IF_REFUSED(codes)                                                      \
    if (setupRefused(codes))                                                        \
    GTEST_SKIP() << "the system does not let this test set itself up (needs root: " \
                    "mount namespaces, setresuid)"

TEST_F(SystemRefusals, MissingDirectoryRaises76) {
    writeFile("dir.lst", "");
    ChannelTable table;
    // The first two names lead through a folder that does not exist, the third through a plain
    // file used as a folder; all must give the same code.
    for (const char* name : {"nodir\\dir.lst", "nodir/sub/x", "dir.lst/x"}) {
        EXPECT_EQ(codeOf([&] { table.openRecordFile(ResolvedName::program(name), 1); }),
                  ErrorCode::PathNotFound)
            << name;
        EXPECT_EQ(codeOf([&] { table.openOutputFile(ResolvedName::program(name), 1); }),
                  ErrorCode::PathNotFound)
            << name;
        EXPECT_EQ(codeOf([&] { table.openInputFile(ResolvedName::program(name), 1); }),
                  ErrorCode::PathNotFound)
            << name;
    }
    // Opening for records or output may create a file, but never the folders on the way to it.
    EXPECT_FALSE(std::filesystem::exists("nodir"));
    // The nine failed openings must not leave channel 1 occupied.
    EXPECT_EQ(codeOf([&] { table.endOfFile(1); }), ErrorCode::BadFileNameOrNumber);
}

TEST_F(SystemRefusals, FailuresCarryTheFileAsNamedAndTheSystemsReason) {
    std::filesystem::create_directory("sub");
    ChannelTable table;
    // Stays open on channel 2 through the whole table of cases: the wrong-mode and already-open
    // cases need it. Channel 1 must stay closed, which holds because each opening on it fails.
    table.openOutputFile(ResolvedName::program("Sortdir"), 2);
    ListEntry entry;
    const struct {
        std::function<void()> action;
        ErrorCode code;
        int osError;
        std::string fileName;
        /// The program's own words, where the system gave no reason.
        std::string reason;
    } cases[] = {
        {[&] { table.openRecordFile(ResolvedName::program("sub"), 1); },
         ErrorCode::PathFileAccessError, EISDIR, "sub", ""},
        {[&] { table.openInputFile(ResolvedName::program("Sortdir3"), 1); },
         ErrorCode::FileNotFound, ENOENT, "Sortdir3", ""},
        {[&] { table.openOutputFile(ResolvedName::program("nodir\\x"), 1); },
         ErrorCode::PathNotFound, ENOENT, "nodir\\x", ""},
        // The program's own checks involve no system call, and say why in words.
        {[&] { table.openOutputFile(ResolvedName::program("dir.lst.lst"), 1); },
         ErrorCode::BadFileName, 0, "dir.lst.lst", "has a second dot (\"dir.lst.lst\")"},
        {[&] { table.openOutputFile(ResolvedName::program("d:x"), 1); },
         ErrorCode::DeviceUnavailable, 0, "d:x", "names drive D:, and the only drive is C:"},
        {[&] { table.readRecord(256, 1, entry); }, ErrorCode::BadFileNameOrNumber, 0, "",
         "channel 256 does not exist"},
        {[&] { table.readRecord(1, 1, entry); }, ErrorCode::BadFileNameOrNumber, 0, "",
         "channel 1 is not open"},
        {[&] { table.readRecord(2, 1, entry); }, ErrorCode::BadFileMode, 0, "Sortdir",
         "open for writing, not for records"},
        {[&] { table.endOfFile(2); }, ErrorCode::BadFileMode, 0, "Sortdir",
         "open for writing, not for reading"},
        {[&] { table.openOutputFile(ResolvedName::program("SORTDIR"), 3); },
         ErrorCode::FileAlreadyOpen, 0, "SORTDIR", "already open on channel 2"},
    };
    for (const auto& c : cases) {
        // The action runs here, not when the table is built, so the cases meet the channels in the
        // order listed.
        const std::optional<Failure> failure = failureOf(c.action);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(failure) << c.fileName;
        EXPECT_EQ(failure->code(), c.code) << c.fileName;
        EXPECT_EQ(failure->osError(), c.osError) << c.fileName;
        // The name must come back as the caller spelled it, backslash and capitals included, and
        // empty where no open channel is involved.
        EXPECT_EQ(failure->fileName(), c.fileName);
        EXPECT_EQ(failure->reason(), c.reason) << c.fileName;
    }
    table.closeAll();

    Codes writeFailure = codesInChild([]() -> Codes {
        // With the signal ignored, a write beyond the size limit returns EFBIG instead of ending
        // the process.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return {childSetupRefused};
        ChannelTable table;
        table.openRecordFile(ResolvedName::program("dir.lst"), 1);
        table.openOutputFile(ResolvedName::program("sortdir"), 2);
        // Twice the 100-byte limit, so writing it out must fail.
        table.textOutput(2).writeBytes(std::string(200, 't'));
        ListEntry entry;
        // Record 2 takes bytes 96 to 191 and so crosses the limit at 100.
        table.writeRecord(1, 2, entry);
        // Both wait in their blocks; the closing writes them out, the record channel first.
        const std::optional<Failure> record = failureOf([&] { table.closeAll(); });
        // The first closing stops at the record channel and gives it up, so a second one is needed
        // to reach the text channel.
        const std::optional<Failure> text = failureOf([&] { table.closeAll(); });
        // If either closing succeeded, the lone 0 fails the comparison below instead of an empty
        // optional being read.
        if (!record || !text)
            return {0};
        return {
            static_cast<int>(record->code()), record->osError(), record->fileName() == "dir.lst",
            static_cast<int>(text->code()),   text->osError(),   text->fileName() == "sortdir"};
    });
    SKIP_IF_REFUSED(writeFailure);
    EXPECT_EQ(writeFailure, (Codes{61, EFBIG, true, 61, EFBIG, true}));
}

TEST_F(SystemRefusals, DirectoryOfTheSameNameRaises75) {
    std::filesystem::create_directory("dir.lst");
    ChannelTable table;
    EXPECT_EQ(codeOf([&] { table.openRecordFile(ResolvedName::program("dir.lst"), 1); }),
              ErrorCode::PathFileAccessError);
    EXPECT_EQ(codeOf([&] { table.openOutputFile(ResolvedName::program("dir.lst"), 1); }),
              ErrorCode::PathFileAccessError);
    // Linux lets a directory be opened read-only, so this refusal cannot come from a plain open
    // the way the two writing ones can.
    EXPECT_EQ(codeOf([&] { table.openInputFile(ResolvedName::program("dir.lst"), 1); }),
              ErrorCode::PathFileAccessError);
}

TEST_F(SystemRefusals, FullDirectoryRaises67) {
    std::filesystem::create_directory("full");
    Codes codes = codesInChild([]() -> Codes {
        // The root of this file system takes one inode and "used" the other.
        if (!privateMounts() || mount("tmpfs", "full", "tmpfs", 0, "size=64k,nr_inodes=2") != 0)
            return {childSetupRefused};
        // Uses up the last inode while nearly all of the 64k stays free, so the shortage is one of
        // files and not of space.
        close(open("full/used", O_WRONLY | O_CREAT, 0644));
        ChannelTable table;
        return {codeNumber([&] { table.openRecordFile(ResolvedName::program("full/new.lst"), 1); }),
                codeNumber([&] { table.openOutputFile(ResolvedName::program("full/new"), 2); }),
                codeNumber([&] { table.openInputFile(ResolvedName::program("full/new"), 3); }),
                codeNumber([&] { table.openRecordFile(ResolvedName::program("full/used"), 4); })};
    });
    SKIP_IF_REFUSED(codes);
    // Both creations get ENOSPC while opening and so 67. Input creates nothing and reports the
    // absent file with 53, and the existing file still opens.
    EXPECT_EQ(codes, (Codes{67, 67, 53, 0}));
}

TEST_F(SystemRefusals, ReadOnlyMediumRaises70AndRecordFilesFallBackToReading) {
    std::filesystem::create_directory("ro");
    writeFile("ro/dir.lst", std::string(192, 'r'));
    Codes codes = codesInChild([]() -> Codes {
        // Two mounts are needed because the call that makes a bind mount ignores the read-only
        // flag; the remount then applies it. Binding the folder onto itself keeps dir.lst visible
        // under the same name.
        if (!privateMounts() || mount("ro", "ro", nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, "ro", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return {childSetupRefused};
        ChannelTable table;
        ListEntry entry;
        // Braced lists are evaluated from left to right, so the steps share state: the fourth
        // opens channel 1 and the next ones read, test and write on it. That opening is refused
        // for reading and writing, then for writing alone, and succeeds for reading alone.
        return {codeNumber([&] { table.openRecordFile(ResolvedName::program("ro/new.lst"), 1); }),
                codeNumber([&] { table.openOutputFile(ResolvedName::program("ro/new"), 2); }),
                codeNumber([&] { table.openOutputFile(ResolvedName::program("ro/dir.lst"), 2); }),
                codeNumber([&] { table.openRecordFile(ResolvedName::program("ro/dir.lst"), 1); }),
                codeNumber([&] { table.readRecord(1, 2, entry); }),
                entry.sortText[35],
                table.endOfFile(1),
                codeNumber([&] { table.writeRecord(1, 1, entry); }),
                codeNumber([&] { table.openInputFile(ResolvedName::program("ro/dir.lst"), 3); })};
    });
    SKIP_IF_REFUSED(codes);
    // Record 2 is the last one but was read in full, so endOfFile gives false. The write gets 75
    // and not 70, because the channel refuses it as EBADF without asking the file system.
    EXPECT_EQ(codes, (Codes{70, 70, 70, 0, 0, 'r', false, 75, 0}));
    EXPECT_EQ(readFile("ro/dir.lst"), std::string(192, 'r'));
}

TEST_F(SystemRefusals, FileOfARunningProgramRaises70) {
    // A private copy is run, so the file to be opened for writing is the test's own and not the
    // system's program.
    std::filesystem::copy_file("/bin/sleep", "sleeper");
    pid_t pid = 0;
    // The argument list takes pointers to non-const characters, so the strings are kept in
    // writable arrays.
    char program[] = "sleeper";
    char seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    // posix_spawn returns once the program runs, and from then on its file is busy.
    ASSERT_EQ(posix_spawn(&pid, "./sleeper", nullptr, nullptr, argv, environ), 0);
    ChannelTable table;
    int code = codeNumber([&] { table.openOutputFile(ResolvedName::program("sleeper"), 1); });
    // Killed and waited for before the result is looked at, so neither a skip nor a failure leaves
    // the sleeper running.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (code == 0)
        GTEST_SKIP() << "this kernel lets a running program's file be opened for writing";
    EXPECT_EQ(code, 70);
}

TEST_F(SystemRefusals, RefusedAccessRaises75) {
    writeFile("locked", std::string(96, 'l'));
    writeFile("readonly.lst", std::string(192, 'r'));
    // Mode 0600 shuts out the child's user entirely, while 0644 lets it read but not write: the
    // two files separate a full refusal from the fallback to reading.
    std::filesystem::permissions("locked", std::filesystem::perms(0600));
    std::filesystem::permissions("readonly.lst", std::filesystem::perms(0644));
    Codes codes = codesInChild([]() -> Codes {
        if (!becomeNobody())
            return {childSetupRefused};
        ChannelTable table;
        ListEntry entry;
        // Creating new.lst shows why the first error is kept: the creating attempt gets EACCES,
        // the next mode finds no file and gets ENOENT, and the answer must still be 75.
        // READONLY.LST, in contrast, opens for reading alone, so its record can be read and only
        // the write is refused.
        return {codeNumber([&] { table.openRecordFile(ResolvedName::program("locked"), 1); }),
                codeNumber([&] { table.openInputFile(ResolvedName::program("locked"), 1); }),
                codeNumber([&] { table.openOutputFile(ResolvedName::program("locked"), 1); }),
                codeNumber([&] { table.openRecordFile(ResolvedName::program("new.lst"), 1); }),
                codeNumber([&] { table.openOutputFile(ResolvedName::program("new"), 1); }),
                codeNumber([&] { table.openOutputFile(ResolvedName::program("readonly.lst"), 1); }),
                codeNumber([&] { table.openRecordFile(ResolvedName::program("READONLY.LST"), 1); }),
                codeNumber([&] { table.readRecord(1, 1, entry); }),
                entry.firstText[0],
                codeNumber([&] { table.writeRecord(1, 1, entry); })};
    });
    SKIP_IF_REFUSED(codes);
    EXPECT_EQ(codes, (Codes{75, 75, 75, 75, 75, 75, 0, 0, 'r', 75}));
    // The refused creations must leave nothing behind.
    EXPECT_FALSE(std::filesystem::exists("new.lst"));
    EXPECT_EQ(readFile("readonly.lst"), std::string(192, 'r'));
}

TEST_F(SystemRefusals, NoFreeFileHandle) {
    // Both files exist, so the 53 expected for sortdir3 comes from the missing handle and not from
    // a missing file.
    writeFile("dir.lst", "");
    writeFile("sortdir3", "");
    Codes codes = codesInChild([]() -> Codes {
        // The sanitizers' type checks of a caught Failure may need a file handle the first time.
        codeNumber([] { throwFailure(ErrorCode::BadFileName); });
        // dup returns the lowest free number, and the limit is one above the highest number
        // allowed. If 0 to 4 are in use, dup gives 5, and a limit of 5 leaves no number to hand
        // out.
        int lowestFree = dup(0);
        close(lowestFree);
        rlimit limit{static_cast<rlim_t>(lowestFree), static_cast<rlim_t>(lowestFree)};
        if (lowestFree < 0 || setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return {childSetupRefused};
        ChannelTable table;
        return {codeNumber([&] { table.openRecordFile(ResolvedName::program("dir.lst"), 1); }),
                codeNumber([&] { table.openOutputFile(ResolvedName::program("sortdir"), 2); }),
                codeNumber([&] { table.openInputFile(ResolvedName::program("sortdir3"), 3); })};
    });
    SKIP_IF_REFUSED(codes);
    // One cause, EMFILE, yields three codes, since each kind of opening has its own answer to it.
    EXPECT_EQ(codes, (Codes{75, 67, 53}));
}

/// Lets a child write files of at most `bytes` bytes, failing writes beyond (no signal).
bool limitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    // The hard limit drops too, and an unprivileged process cannot raise it again, so this is to
    // be called in a child only.
    rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TEST_F(SystemRefusals, ShortRecordWriteRaises61AndFreesTheChannel) {
    Codes codes = codesInChild([]() -> Codes {
        if (!limitFileSize(1000))
            return {childSetupRefused};
        ChannelTable table;
        table.openRecordFile(ResolvedName::program("dir.lst"), 3);
        ListEntry entry;
        entry.sortText.fill('s');
        // The records wait in the block: the write that fills it sends it out and meets the limit.
        int code = 0;
        long long failedAt = 0;
        // Goes one record past a full block, so the loop also ends when no write fails; code is
        // then 0 and the comparison reports it.
        while (code == 0 && failedAt < RecordChannel::blockRecords + 1) {
            ++failedAt;
            code = codeNumber([&] { table.writeRecord(3, failedAt, entry); });
        }
        // The failed write gives up the channel, so endOfFile finds it closed (52) and the same
        // number can be opened again. The last step writes one record past the block: it merely
        // waits there, and closeAll meets the limit.
        return {code, failedAt == RecordChannel::blockRecords,
                codeNumber([&] { table.endOfFile(3); }),
                codeNumber([&] { table.openRecordFile(ResolvedName::program("dir.lst"), 3); }),
                codeNumber([&] {
                    table.writeRecord(3, failedAt + 1, entry);
                    table.closeAll();
                })};
    });
    SKIP_IF_REFUSED(codes);
    EXPECT_EQ(codes, (Codes{61, true, 52, 0, 61}));
    // The limit cuts inside a record: ten whole ones make 960 bytes, and 40 bytes of the eleventh
    // follow.
    EXPECT_EQ(std::filesystem::file_size("dir.lst"), 1000u) << "the bytes written stay";
}

TEST_F(SystemRefusals, ShortTextWriteRaises61AndFreesTheChannel) {
    Codes codes = codesInChild([]() -> Codes {
        if (!limitFileSize(1000))
            return {childSetupRefused};
        ChannelTable table;
        table.openOutputFile(ResolvedName::program("sortdir"), 2);
        std::string field(30, 'f');
        std::size_t failedAtLine = 0;
        int code = 0;
        // Two buffers' worth of lines is more than enough to force a write-out, and the bound ends
        // the loop if none fails.
        for (std::size_t line = 1; line <= 2 * TextOutputChannel::bufferSize / 100 && code == 0;
             ++line) {
            code = codeNumber([&] { table.writeFields(2, field, field, field); });
            // Set after each call, so when the loop stops it holds the line that failed.
            failedAtLine = line;
        }
        // 100-byte lines: the first write-out, by the line that fills the buffer, does not fit.
        return {code, failedAtLine == TextOutputChannel::bufferSize / 100 + 1,
                codeNumber([&] { table.textOutput(2); }), codeNumber([&] { table.closeAll(); })};
    });
    SKIP_IF_REFUSED(codes);
    // The channel is already gone after the 61, so textOutput finds nothing open (52) and closeAll
    // has nothing left to write.
    EXPECT_EQ(codes, (Codes{61, true, 52, 0}));
    EXPECT_EQ(std::filesystem::file_size("sortdir"), 1000u);
}

TEST_F(SystemRefusals, CloseAllStopsAtTheFailingChannel) {
    Codes codes = codesInChild([]() -> Codes {
        if (!limitFileSize(600))
            return {childSetupRefused};
        ChannelTable table;
        table.openOutputFile(ResolvedName::program("first"), 1);
        table.openOutputFile(ResolvedName::program("second"), 2);
        // 700 bytes exceed the limit of 600, while the four bytes on channel 2 fit; both wait in
        // their buffers until the closing.
        table.textOutput(1).writeBytes(std::string(700, '1'));
        table.textOutput(2).writeBytes("kept");
        // The first closeAll fails at channel 1 and gives it up but leaves channel 2 open with its
        // bytes. The second closeAll writes those out and closes it, so the last textOutput gets
        // 52.
        return {codeNumber([&] { table.closeAll(); }), codeNumber([&] { table.textOutput(1); }),
                codeNumber([&] { table.textOutput(2); }), codeNumber([&] { table.closeAll(); }),
                codeNumber([&] { table.textOutput(2); })};
    });
    SKIP_IF_REFUSED(codes);
    EXPECT_EQ(codes, (Codes{61, 52, 0, 0, 52}));
    EXPECT_EQ(std::filesystem::file_size("first"), 600u);
    EXPECT_EQ(readFile("second"), "kept");
}

TEST_F(SystemRefusals, FullFileSystemRaises61) {
    std::filesystem::create_directory("small");
    Codes codes = codesInChild([]() -> Codes {
        if (!privateMounts() || mount("tmpfs", "small", "tmpfs", 0, "size=64k") != 0)
            return {childSetupRefused};
        ChannelTable table;
        // Both files lie on the same 64k file system, so the space the text takes is missing for
        // the records.
        table.openOutputFile(ResolvedName::program("small/sortdir"), 2);
        table.openRecordFile(ResolvedName::program("small/dir.lst"), 1);
        std::string field(30, 'f');
        int text = 0;
        // Stops at the first failure; the bound of two buffers keeps a file system that never
        // fills from looping forever.
        for (std::size_t line = 0; line < 2 * TextOutputChannel::bufferSize / 100 && text == 0;
             ++line)
            text = codeNumber([&] { table.writeFields(2, field, field, field); });
        ListEntry entry;
        int record = 0;
        // Records wait in the block until it is full, so the loop needs at least one block of them
        // to provoke a write.
        for (long long number = 1; number <= 2 * RecordChannel::blockRecords && record == 0;
             ++number)
            record = codeNumber([&] { table.writeRecord(1, number, entry); });
        return {text, record, codeNumber([&] { table.endOfFile(1); }),
                codeNumber([&] { table.closeAll(); })};
    });
    SKIP_IF_REFUSED(codes);
    // Each channel was given up by its own failure, which is why the final closeAll succeeds.
    EXPECT_EQ(codes, (Codes{61, 61, 52, 0}));
}

}  // namespace

}  // namespace kelvora
