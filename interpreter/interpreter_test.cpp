/*
 * Runs command lines through the interpreter in a child process and judges them from outside: exit
 * status, output, error text, reason line and the files left behind. Relative names and dir()
 * reach the same temporary directory, so a test prepares files, runs a line there, then compares
 * names() and contents. Callbacks given to a run set limits, environment or an alarm in the child,
 * not in the test process. The tests that kill or signal a run start the program themselves and
 * watch its descriptors in /proc. The last two call reasonDescriptor() and commandText() directly.
 */
#include "interpreter/interpreter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "core/command_reason.h"
#include "interpreter/failure_reason.h"
#include "names/file_name.h"
#include "testing/name_readings.h"
#include "testing/program_process.h"
#include "testing/test_process.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

class Interpreter : public TempDirTest {
  protected:
    // The bare names in the test's directory, as a set, so that one comparison shows both a
    // missing file and a stray one. It does not descend: what lies in a subdirectory is not seen.
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (const auto& entry : fs::directory_iterator(dir()))
            result.insert(entry.path().filename().string());
        return result;
    }
};

// Bytes a text copy would damage: NUL, Ctrl-Z, CR LF, a lone LF, bytes above 127.
const std::string binaryBytes = std::string("ab\0\x1a\r\n\n\xff\xcd", 9) + std::string(5000, 'x');

TEST_F(Interpreter, BackUpCommandCopiesTheListQuietly) {
    // 5009 bytes: nine special ones, whose explicit length keeps the NUL from ending the literal,
    // then 5000 plain ones.
    writeFile("dir.lst", binaryBytes);
    const ProcessResult result = runInterpreter(dir(), "copy dir.lst dir-lst.old > nul");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(readFile("dir-lst.old"), binaryBytes);
    // A redirection that took "nul" for an ordinary name would leave a file of that name here.
    EXPECT_EQ(names(), (std::set<std::string>{"dir.lst", "dir-lst.old"}));
}

// The old destination is the longer one: a copy written over it in place without emptying it would
// keep 9995 of its 10000 bytes after "short".
TEST_F(Interpreter, CopyReplacesAnExistingDestinationWhole) {
    writeFile("dir.lst", "short");
    writeFile("dir-lst.old", std::string(10000, 'o'));
    EXPECT_EQ(runInterpreter(dir(), "copy dir.lst dir-lst.old").output, "1 file(s) copied\n");
    EXPECT_EQ(readFile("dir-lst.old"), "short");
    EXPECT_EQ(names(), (std::set<std::string>{"dir.lst", "dir-lst.old"}));
}

// The files are stored as DIR.LST and Dir but asked for in lower case, so the resolution has to
// find the entry on the disk whatever its spelling.
TEST_F(Interpreter, NamesReachFilesWhateverTheirCase) {
    writeFile("DIR.LST", "upper");
    writeFile("Dir", "listing");
    EXPECT_EQ(runInterpreter(dir(), "copy dir.lst dir-lst.old > nul").status, 0);
    EXPECT_EQ(runInterpreter(dir(), "copy dir dir.old >nul").status, 0);
    EXPECT_EQ(readFile("dir-lst.old"), "upper");
    EXPECT_EQ(readFile("dir.old"), "listing");
}

TEST_F(Interpreter, ListingBackUpWithAndWithoutAListing) {
    // The source is opened before the destination is looked at, so a missing listing ends the
    // command with nothing created.
    EXPECT_NE(runInterpreter(dir(), "copy dir dir.old >nul").status, 0);
    EXPECT_TRUE(names().empty()) << "nothing may be created, not even a file called nul";

    writeFile("dir", "previous listing\r\n");
    const ProcessResult result = runInterpreter(dir(), "copy dir dir.old >nul");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(readFile("dir.old"), "previous listing\r\n");
}

TEST_F(Interpreter, SortCommandReplacesTheSortedWorkFile) {
    writeFile("sortdir2",
              "\"zebra\",\"1\",\"x\"\r\n\"Apple\",\"2\",\"y\"\r\n\"mango\",\"3\",\"z\"\r\n");
    // 500 old bytes against 51 sorted ones (three lines of 17): unless the redirection empties the
    // file first, 449 of the old bytes would follow the result.
    writeFile("sortdir3", std::string(500, 's'));
    const ProcessResult result = runInterpreter(dir(), "sort < sortdir2 >sortdir3");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile("sortdir3"),
              "\"Apple\",\"2\",\"y\"\r\n\"mango\",\"3\",\"z\"\r\n\"zebra\",\"1\",\"x\"\r\n");
}

TEST_F(Interpreter, MessagesAndRefusals) {
    const struct {
        const char* command;
        const char* output;
        int status;
    } cases[] = {
        {"copy a b", "1 file(s) copied\n", 0},
        {"COPY a b", "1 file(s) copied\n", 0},
        {"copy missing b", "File not found - missing\n0 file(s) copied\n", 1},
        {"copy Missing.TXT b", "File not found - Missing.TXT\n0 file(s) copied\n", 1},
        {"copy sub b", "File not found - sub\n0 file(s) copied\n", 1},
        {"copy", "Required parameter missing\n", 1},
        {"copy a", "Required parameter missing\n", 1},
        {"copy a b c", "Too many parameters\n", 1},
        {"copy a A", "File cannot be copied onto itself\n0 file(s) copied\n", 1},
        {"copy a nul", "1 file(s) copied\n", 0},
        {"copy a b > NUL.TXT", "", 0},
        {"copy missing b >nul", "", 1},
        {"copy a nosuchdir\\b", "File creation error - nosuchdir\\b\n0 file(s) copied\n", 1},
        {"copy a sub", "COPY: sub: Is a directory\n0 file(s) copied\n", 1},
        {"copy a sub > nul", "", 1},
        {"frob a b", "Bad command or file name\n", 1},
        {"copy a b | more", "Bad command or file name\n", 1},
        {"copy a b >", "Bad command or file name\n", 1},
        {"frob > made", "Bad command or file name\n", 1},
        // A word of neither command runs neither: SORT would have written "alpha".
        {"frob < a", "Bad command or file name\n", 1},
        {"sorts < a", "Bad command or file name\n", 1},
        {"sort < missing > made", "File not found - missing\n", 1},
        {"sort < sub > made", "File not found - sub\n", 1},
        {"", "", 0},
    };
    // Each case starts again from a directory that holds just the file "a" and the empty folder
    // "sub", so no case sees the copy an earlier one made.
    for (const auto& c : cases) {
        fs::remove_all(dir() / "sub");
        for (const auto& entry : fs::directory_iterator(dir()))
            fs::remove_all(entry.path());
        writeFile("a", "alpha\n");
        fs::create_directory("sub");
        const ProcessResult result = runInterpreter(dir(), c.command);
        EXPECT_EQ(result.output, c.output) << c.command;
        EXPECT_EQ(result.status, c.status) << c.command;
        const std::set<std::string> after = names();
        // interpret() looks up the command word first, then opens the input, then the output. An
        // unknown word or a missing input therefore ends the line before "made" can be created;
        // opening the output earlier would fail here.
        EXPECT_FALSE(after.count("made")) << c.command << ": a refused line created its output";
        // Catches a file created under a device's name, such as NUL.TXT, or a temporary file left
        // beside the destination.
        for (const std::string& name : after)
            EXPECT_TRUE(name == "a" || name == "b" || name == "sub") << c.command << ": " << name;
        // Status 0 does not imply a "b": the copy to nul and the empty line succeed without one.
        if (c.status == 0 && after.count("b")) {
            EXPECT_EQ(readFile("b"), "alpha\n") << c.command;
        }
    }
}

TEST_F(Interpreter, OutputRedirectionCarriesTheMessages) {
    writeFile("a", "alpha\n");
    EXPECT_EQ(runInterpreter(dir(), "copy a b >out.txt").output, "");
    EXPECT_EQ(readFile("out.txt"), "1 file(s) copied\n");
    // The second run has to reuse out.txt; a redirection that took the name literally would add
    // OUT.TXT to the set below.
    EXPECT_EQ(runInterpreter(dir(), "copy a b >OUT.TXT").status, 0);
    EXPECT_EQ(names(), (std::set<std::string>{"a", "b", "out.txt"})) << "OUT.TXT is out.txt";
}

// To be run in the child before the interpreter starts: the limit and the ignored signal both
// survive exec. Called in the test process, it would limit the test's own files too.
void limitFileSize() {
    struct rlimit limit {
        65536, 65536
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    // A write beyond the limit raises SIGXFSZ, which kills the process by default; ignored, it
    // lets the write fail with EFBIG, the "File too large" the tests expect.
    signal(SIGXFSZ, SIG_IGN);
}

// 1 MiB against a limit of 64 KiB fails partway through the copy. The bytes go to a new file
// beside "old", which takes its place only at the commit, so the old backup is intact and no
// partial file remains.
TEST_F(Interpreter, FailedCopyLeavesTheOldDestination) {
    writeFile("big", std::string(1 << 20, 'b'));
    writeFile("old", "the old backup");
    const ProcessResult result = runInterpreter(dir(), "copy big old", "/dev/null", limitFileSize);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "COPY: write error: File too large\n0 file(s) copied\n");
    // sayWithFallback() turns to standard error only when the output refuses the message, and here
    // the output took it.
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(readFile("old"), "the old backup");
    EXPECT_EQ(names(), (std::set<std::string>{"big", "old"}));
}

/// Makes the kind of file `name` names: "dev" a character device (the numbers of /dev/full),
/// "fifo" a FIFO, "sock" a socket, "link" a symbolic link to "dev". False when the system
/// refuses.
bool makeSpecialFile(const std::string& name) {
    // Making a device node usually needs privileges; without them this is false and the caller
    // skips its test.
    if (name == "dev")
        return mknod("dev", S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (name == "fifo")
        return mkfifo("fifo", 0666) == 0;
    if (name == "link")
        return symlink("dev", "link") == 0;
    // Reached for "sock". If no socket can be had, fd is -1, bind fails on it and the result is
    // false.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "sock");
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closing the descriptor does not remove the name bind made, so the socket file stays for the
    // test.
    close(fd);
    return bound;
}

TEST_F(Interpreter, CopyAndRedirectionsTouchOnlyRegularFiles) {
    writeFile("a", "alpha\n");
    for (const char* name : {"dev", "fifo", "sock", "link"}) {
        if (!makeSpecialFile(name))
            GTEST_SKIP() << "the system does not let this test make a " << name;
    }
    // The device's numbers are kept to compare after each command: a copy that replaced the node
    // or wrote through the link would show as a changed type or number.
    struct stat device {};
    ASSERT_EQ(stat("dev", &device), 0);
    const struct {
        const char* command;
        const char* output;
    } cases[] = {
        {"copy a dev", "File creation error - dev\n0 file(s) copied\n"},
        {"copy a fifo", "File creation error - fifo\n0 file(s) copied\n"},
        {"copy a sock", "File creation error - sock\n0 file(s) copied\n"},
        {"copy a link", "File creation error - link\n0 file(s) copied\n"},
        {"copy fifo b", "File not found - fifo\n0 file(s) copied\n"},
        {"copy dev b", "File not found - dev\n0 file(s) copied\n"},
        {"sort < fifo > b", "File not found - fifo\n"},
        {"sort < a > fifo", "File creation error - fifo\n"},
        {"sort < a > sock", "File creation error - sock\n"},
    };
    for (const auto& c : cases) {
        // An open that waits for a FIFO's other end would hang the test: the alarm ends it.
        const ProcessResult result =
            runInterpreter(dir(), c.command, "/dev/null", [] { alarm(10); });
        EXPECT_EQ(result.status, 1) << c.command;
        EXPECT_EQ(result.output, c.output) << c.command;
        EXPECT_EQ(result.error, "") << c.command;
        struct stat now {};
        // lstat, not stat: a symbolic link has to be seen as itself, or "link" would pass for the
        // device it points to.
        EXPECT_EQ(lstat("dev", &now), 0);
        EXPECT_TRUE(S_ISCHR(now.st_mode) && now.st_rdev == device.st_rdev) << c.command;
        EXPECT_TRUE(lstat("fifo", &now) == 0 && S_ISFIFO(now.st_mode)) << c.command;
        EXPECT_TRUE(lstat("sock", &now) == 0 && S_ISSOCK(now.st_mode)) << c.command;
        EXPECT_TRUE(lstat("link", &now) == 0 && S_ISLNK(now.st_mode)) << c.command;
        // No "b" may appear either: in "sort < fifo > b" the input is refused before the output is
        // opened.
        EXPECT_EQ(names(), (std::set<std::string>{"a", "dev", "fifo", "sock", "link"}))
            << c.command;
    }
}

/// The descriptors of `pid` open on files in `directory` other than `except`.
std::vector<std::string> filesOpenIn(pid_t pid, const fs::path& directory, const fs::path& except) {
    std::vector<std::string> targets;
    // The process may end or close a descriptor during the scan. A /proc directory that cannot be
    // opened gives no entries, and a link that cannot be read gives an empty target, which matches
    // nothing.
    std::error_code ignored;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        const std::string target = fs::read_symlink(entry.path(), ignored).string();
        // The added slash keeps a sibling directory whose name merely begins the same from
        // matching. `except` is the copy's source, open in the same directory.
        if (target.starts_with(directory.string() + "/") && target != except.string())
            targets.push_back(target);
    }
    return targets;
}

TEST_F(Interpreter, CopyKilledMidWayLeavesNothingBehind) {
    // Sparse: large enough that the kill lands while the copy is written, yet no disk is used.
    { std::ofstream big("big", std::ios::binary); }
    // 4 GiB, or 512 of the 8 MiB pieces copyFileBytes() asks for.
    fs::resize_file("big", std::uintmax_t{4} << 30);
    for (bool destinationExists : {false, true}) {
        fs::remove("old");
        if (destinationExists)
            writeFile("old", "the old backup");
        ProgramProcess copyRun(dir(), ownEnvironment, {}, {"/C", "copy big old"},
                               interpreterProgramPath());
        const pid_t pid = copyRun.pid();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> writing;
        // An open file here other than the source means the replacement has been created, so the
        // kill comes after the copy began writing. The deadline keeps a copy that never gets there
        // from hanging the test.
        while (writing.empty() && std::chrono::steady_clock::now() < deadline) {
            writing = filesOpenIn(pid, dir(), dir() / "big");
            if (writing.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // SIGKILL cannot be caught, so the copy gets no chance to clean up: a partial file that
        // had a name in the directory would still be listed below.
        kill(pid, SIGKILL);
        const int status = copyRun.wait(std::chrono::seconds(60));
        ASSERT_FALSE(writing.empty()) << "the copy was never caught writing";
        // 137 for a killed copy; one that finished first would give 0 and prove nothing about the
        // kill.
        EXPECT_EQ(status, 128 + SIGKILL) << "the copy ended before the kill";
        const std::set<std::string> expected =
            destinationExists ? std::set<std::string>{"big", "old"} : std::set<std::string>{"big"};
        EXPECT_EQ(names(), expected) << "writing " << writing.front();
        if (destinationExists) {
            EXPECT_EQ(readFile("old"), "the old backup");
        }
    }
}

// Numbered lines in a scrambled but repeatable order. 7919 is prime and divides neither 40000 nor
// 60000, so each number below `count` comes once: for 40000 the lines begin 0, 7919, 15838, 23757,
// 31676, 39595, 7514. The product fits an int up to i = 271181; a larger count needs a wider type.
std::string manyLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string((i * 7919) % count) + " of the input\n";
    return text;
}

TEST_F(Interpreter, SortMessagesGoToStandardErrorNeverIntoTheSortedOutput) {
    // 948,890 bytes, over fourteen times 65536: too much for the /M:65536 budget, so the sort
    // spills, and too much for the file limit, so an unspilled sort fails on its output.
    writeFile("in", manyLines(40000));
    fs::create_directory("spill");
    const std::string spill = (dir() / "spill").string();
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"sort /X < in > out", "Invalid parameter - /X\n"},
        {"sort /M:1x < in", "Invalid parameter - /M:1x\n"},
        // Files may grow to 64 KiB: the spill files fail, then the output itself. /M: in any
        // case is the budget.
        {"sort /M:65536 < in > out", "SORT: temporary file write error: File too large\n"},
        {"sort /m:65536 < in > out", "SORT: temporary file write error: File too large\n"},
        {"sort /M:65536 < in > nul", "SORT: temporary file write error: File too large\n"},
        {"sort /M:65536 < in", "SORT: temporary file write error: File too large\n"},
        {"sort < in > out", "SORT: write error: File too large\n"},
    };
    for (const auto& c : cases) {
        // An "out" of the case before would otherwise be searched for messages as if this one had
        // written it.
        fs::remove(dir() / "out");
        const ProcessResult result = runInterpreter(dir(), c.command, "/dev/null", [&] {
            // Sends the spill files to a folder of this test, where a leftover can be seen.
            setenv("TMPDIR", spill.c_str(), 1);
            limitFileSize();
        });
        EXPECT_EQ(result.status, 1) << c.command;
        EXPECT_EQ(result.error, c.message) << c.command;
        EXPECT_EQ(result.output.find("SORT"), std::string::npos) << c.command;
        // Not every case redirects to "out", but where the file exists, partly written or empty,
        // it must hold no message: a program reading it would take the message for a sorted line.
        if (fs::exists(dir() / "out")) {
            const std::string sorted = readFile("out");
            EXPECT_EQ(sorted.find("SORT"), std::string::npos) << c.command;
            EXPECT_EQ(sorted.find("Invalid"), std::string::npos) << c.command;
        }
        EXPECT_TRUE(fs::is_empty(spill)) << c.command;
    }
}

TEST_F(Interpreter, FullRedirectionTargetIsReported) {
    writeFile("a", "alpha\n");
    // /dev/full opens normally and refuses the write, so the failure comes after the redirection
    // was accepted. COPY has already made "b" when its message fails; the error leaves
    // copyCommand() and interpret() writes it to standard error with status 1. The two spellings
    // also show that backslashes and slashes reach the same device.
    for (const char* command : {"copy a b >\\dev\\full", "sort < a >/dev/full"}) {
        const ProcessResult result = runInterpreter(dir(), command);
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_NE(result.error.find("No space left on device"), std::string::npos)
            << command << ": " << result.error;
    }
}

/// Descriptors of `pid` open on unnamed files in `directory`.
int spillFilesOpen(pid_t pid, const std::string& directory) {
    int count = 0;
    std::error_code ignored;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        const std::string target = fs::read_symlink(entry.path(), ignored).string();
        // Linux ends the link text of an open file that has no name left with "(deleted)", which
        // is how a spill file is told from a named one.
        if (target.starts_with(directory + "/") && target.ends_with("(deleted)"))
            ++count;
    }
    return count;
}

TEST_F(Interpreter, EndingSignalsLeaveNoSpillFiles) {
    fs::create_directory("spill");
    const std::string spill = (dir() / "spill").string();
    // 1,428,890 bytes, many times the 65536 of the budget, so the sort has to spill before its
    // input ends.
    const std::string input = manyLines(60000);
    for (int signal : {SIGTERM, SIGINT}) {
        ProgramProcess sortRun(
            dir(), ownEnvironment, [&] { setenv("TMPDIR", spill.c_str(), 1); },
            {"/C", "sort /M:65536"}, interpreterProgramPath());
        const pid_t pid = sortRun.pid();
        // Feed most of the input and keep the pipe open, so the sort is caught mid-run.
        ASSERT_TRUE(sortRun.type(input));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Waits for two spill files, not one, so the signal arrives with several to give up; after
        // 20 seconds the check below fails instead of the loop going on.
        while (spillFilesOpen(pid, spill) < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(spillFilesOpen(pid, spill), 2) << "the sort never spilled";
        // Unnamed from the start of their use, the files vanish with the process's descriptors,
        // whatever ends it.
        EXPECT_TRUE(fs::is_empty(spill)) << "spill files have names while in use";
        kill(pid, signal);
        const int status = sortRun.wait(std::chrono::seconds(60));
        // Closed only after the wait: an earlier end of input would let the sort finish by itself,
        // and its status would say nothing about the signal.
        sortRun.endInput();
        // 143 for SIGTERM and 130 for SIGINT: an ending by signal is not turned into an ordinary
        // failure status.
        EXPECT_EQ(status, 128 + signal);
        EXPECT_TRUE(fs::is_empty(spill));
    }
}

// Whatever its messages go to, a failed command tells the program why, once, on the reason pipe:
// the system's errno where there is one, the file it failed on, and its words; nothing when it
// did its work.
TEST_F(Interpreter, AFailureIsToldOnTheReasonPipe) {
    writeFile("in", manyLines(40000));
    fs::create_directory("spill");
    const std::string spill = (dir() / "spill").string();
    // Given to the cases that must run out of file size; the others hold an empty function, which
    // means no preparation.
    const std::function<void()> smallFiles = [&] {
        setenv("TMPDIR", spill.c_str(), 1);
        limitFileSize();
    };
    // A leading 0 marks a refusal by the interpreter's own rules, with no system error behind it;
    // otherwise the number is the errno: 2 ENOENT, 21 EISDIR, 27 EFBIG, 28 ENOSPC. Note that the
    // words may differ from the message on the screen: "copy a A" says there that a file cannot be
    // copied onto itself, and here which file was at fault.
    const struct {
        const char* command;
        std::function<void()> inChild;
        std::string reason;
    } cases[] = {
        {"copy a b > nul", {}, ""},
        {"", {}, ""},
        {"copy missing b > nul", {}, "2 read File not found - missing\n"},
        {"copy sub b > nul", {}, "21 read File not found - sub\n"},
        {"copy in b > nul", smallFiles, "27 written write error: File too large\n"},
        {"copy a sub > nul", {}, "21 written sub: Is a directory\n"},
        {"copy a nosuchdir\\b > nul", {}, "2 written File creation error - nosuchdir\\b\n"},
        {"copy a b*c > nul", {}, "0 written " + *commandFileNameFault("b*c") + "\n"},
        {"copy a A > nul", {}, "0 written is the source itself\n"},
        {"copy a b c > nul",
         {},
         "0 none Too many parameters: blanks separate names, so \"a b c\" is 3 names where COPY "
         "takes 2\n"},
        {"copy a > nul",
         {},
         "0 none Required parameter missing: blanks separate names, so \"a\" is 1 name where "
         "COPY takes 2\n"},
        // The copy is made; its message finds no room.
        {"copy a b >\\dev\\full", {}, "28 none write error: No space left on device\n"},
        {"frob a b", {}, "0 none Bad command or file name\n"},
        {"sort < missing > out", {}, "2 read File not found - missing\n"},
        {"sort < a > sub", {}, "21 written File creation error - sub\n"},
        {"sort /X < a > out", {}, "0 none Invalid parameter - /X\n"},
        {"sort < in > out", smallFiles, "27 written write error: File too large\n"},
        {"sort /M:65536 < in > out", smallFiles,
         "27 none " + spill + ": temporary file write error: File too large\n"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir() / "b");
        fs::remove_all(dir() / "out");
        writeFile("a", "alpha\n");
        // From the second case on the folder is already there, which create_directory reports by
        // its result and not as an error.
        fs::create_directory("sub");
        const ProcessResult result = runInterpreter(dir(), c.command, "/dev/null", c.inChild);
        // The whole text is compared, so a reason told twice, by the command and again by
        // interpret(), would fail.
        EXPECT_EQ(result.reason, c.reason) << c.command;
        EXPECT_EQ(result.status, c.reason.empty() ? 0 : 1) << c.command;
        // The line must also be readable by the parser on the receiving side, and silence must not
        // parse as a reason.
        EXPECT_EQ(parseReasonLine(result.reason).has_value(), !c.reason.empty()) << c.command;
    }
}

TEST(ReasonDescriptor, OnlyAPipeAboveTheStandardDescriptors) {
    int ends[2];
    // pipe() leaves close-on-exec off at both ends, so the flag found later can only come from
    // reasonDescriptor().
    ASSERT_EQ(pipe(ends), 0);
    const std::string pipeEnd = std::to_string(ends[1]);
    const int file = open("/dev/null", O_WRONLY);
    const std::string fileEnd = std::to_string(file);
    // Far above the descriptors just opened, so a well-formed number that names nothing open,
    // which fstat then refuses.
    const std::string closedEnd = std::to_string(ends[1] + 100);
    const std::string trailingBlank = pipeEnd + " ";
    // The number has to fill the whole value: "0x5" parses as 0 and stops at the x, and the
    // trailing blank is left over. "1", "2" and "-4" parse but are not above 2, and the /dev/null
    // descriptor is open but no pipe. The cast gives the null pointer the type of the other
    // entries, without which the list would have no common type.
    for (const char* value : {static_cast<const char*>(nullptr), "", "x", "1", "2", "-4", "0x5",
                              trailingBlank.c_str(), fileEnd.c_str(), closedEnd.c_str()})
        EXPECT_EQ(reasonDescriptor(value), -1) << (value ? value : "unset");
    // Still off after the refusals above, among them the pipe's own number with a blank behind it:
    // a refused value changes no descriptor.
    EXPECT_EQ(fcntl(ends[1], F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(reasonDescriptor(pipeEnd.c_str()), ends[1]);
    // Nothing the interpreter starts could write there.
    EXPECT_NE(fcntl(ends[1], F_GETFD) & FD_CLOEXEC, 0);
    // A pipe that is a standard descriptor carries the command's output, never its reason.
    const int savedError = dup(STDERR_FILENO);
    // Descriptor 2 is now a real pipe, so only its number can be the ground for refusing it.
    ASSERT_EQ(dup2(ends[1], STDERR_FILENO), STDERR_FILENO);
    // Kept in a variable and checked once standard error is back, since anything written there
    // meanwhile would go into the pipe.
    const int onStandardError = reasonDescriptor("2");
    ASSERT_EQ(dup2(savedError, STDERR_FILENO), STDERR_FILENO);
    close(savedError);
    EXPECT_EQ(onStandardError, -1);
    close(ends[0]);
    close(ends[1]);
    close(file);
}

TEST(CommandText, JoinsTheWordsAfterTheFlag) {
    // As a caller that splits the line passes it: the words come back joined by single blanks,
    // with ">b" left as one word.
    const char* split[] = {"cmd", "/c", "sort", "<", "a", ">b"};
    EXPECT_EQ(commandText(6, split), "sort < a >b");
    const char* whole[] = {"cmd", "/C", "copy dir dir.old >nul"};
    EXPECT_EQ(commandText(3, whole), "copy dir dir.old >nul");
    // The flag with nothing after it is an empty command line, which interpret() accepts with
    // status 0; no value at all means the flag was absent.
    const char* empty[] = {"cmd", "/C"};
    EXPECT_EQ(commandText(2, empty), "");
    const char* noFlag[] = {"cmd", "copy", "a", "b"};
    EXPECT_EQ(commandText(4, noFlag), std::nullopt);
    // With a count of 1 there is no first argument to look at, so the flag is not read.
    EXPECT_EQ(commandText(1, noFlag), std::nullopt);
}

}  // namespace

}  // namespace kelvora
