/*
 * Runs CommandShell against real child processes and compares what they were handed, what the
 * screen shows afterwards and which error code or reason comes back. The interpreter is an sh
 * script written by the test, a recording interpreter or the built interpreter program, and the
 * shell finds it through a COMSPEC entry. Scripts leave their evidence in files under $PWD and the
 * tests read them by relative name or through dir(), so both sides depend on the working directory
 * being the test's own. Where a command must not start, the absence of the file "ran" or an
 * unchanged count of recorded commands shows it.
 */
#include "shell/command_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "console/console.h"
#include "core/signal_policy.h"
#include "files/channel_table.h"
#include "testing/built_programs.h"
#include "testing/null_display.h"
#include "testing/recording_interpreter.h"
#include "testing/scripted_keyboard.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so the screen, the flush count and the
// channel table start afresh. The display and keyboard are declared ahead of the console because
// members are initialized in declaration order and the console is built from them.
class CommandShellTest : public TempDirTest {
  protected:
    /// A shell script to stand in for the interpreter.
    std::string script(const std::string& name, const std::string& body) {
        const fs::path path = dir() / name;
        // The "#!" line lets the system start the file directly, as posix_spawn does no search for
        // a shell of its own. The script then sees its path as $0, "/C" as $1 and the whole
        // command line as the single argument $2.
        writeFile(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms(0755));
        return path.string();
    }

    // The child's environment is just the given entries plus the one for the reason pipe, nothing
    // of the test's own. $PWD in a script is therefore the value sh works out for itself at start.
    // The returned reason is dropped; tests that need it call the shell directly.
    void run(const std::vector<std::string>& environment, const std::string& text) {
        CommandShell shell(console, channels, environment);
        shell.runCommand(text);
    }

    // Gives the code of the failure the run raised, or nothing when it returned normally. A
    // command that ran and failed also counts as a normal return, since runCommand reports that as
    // a reason and does not raise it.
    std::optional<ErrorCode> codeOfRun(const std::vector<std::string>& environment,
                                       const std::string& text) {
        return codeOf([&] { run(environment, text); });
    }

    NullDisplay display;
    ScriptedKeyboard keyboard;
    Console console{display, keyboard};
    ChannelTable channels;
};

TEST_F(CommandShellTest, HandsOverFlagTextAndEnvironment) {
    const std::string comspec =
        script("args", "printf '%s|' \"$0\" \"$@\" \"$KELVORA_MARK\" > \"$PWD/args.txt\"\n");
    const std::string name(50, 'n');
    // Exactly the longest line accepted: 5 for "copy ", 50 + 5 for the first name with ".lst ", 50
    // + 8 for the second with "-lst.old" and 6 for " > nul" make 124.
    const std::string longest = "copy " + name + ".lst " + name + "-lst.old > nul";
    ASSERT_EQ(longest.size(), 124u);
    run({"COMSPEC=" + comspec, "KELVORA_MARK=passed"}, longest);
    // Each argument is followed by a bar, so a command line split at its blanks would show extra
    // bars. The " > nul" arrives as plain text because no shell stands between the program and the
    // interpreter.
    EXPECT_EQ(readFile("args.txt"), comspec + "|/C|" + longest + "|passed|");
    EXPECT_GE(display.flushes, 1);
}

TEST_F(CommandShellTest, TooLongATextRaises5AndRunsNothing) {
    const std::string comspec = script("args", "touch \"$PWD/ran\"\n");
    // One letter more in both names gives 126 characters, while the second check below uses 125,
    // the first length that is refused.
    const std::string name(51, 'n');
    const std::string text = "copy " + name + ".lst " + name + "-lst.old > nul";
    EXPECT_EQ(codeOfRun({"COMSPEC=" + comspec}, text), ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(codeOfRun({"COMSPEC=" + comspec}, std::string(125, 'x')),
              ErrorCode::IllegalFunctionCall);
    EXPECT_FALSE(fs::exists("ran"));
    // The length is checked before the open files are written out and before the console is
    // flushed, so a refused line leaves the display untouched.
    EXPECT_EQ(display.flushes, 0);
}

// Every start failure other than ENOMEM and EAGAIN becomes IllegalFunctionCall, so a missing file,
// a folder, a file without execute permission and one in no known format all end in the same code.
TEST_F(CommandShellTest, InterpreterThatCannotStartRaises5) {
    fs::create_directory("folder");
    writeFile(dir() / "text", "not a program\n");
    writeFile(dir() / "garbage", std::string("\x01\x02\x03garbage", 10));
    // With execute permission the start gets past the access check and fails on the contents
    // instead; "text" is left without it and fails earlier.
    fs::permissions(dir() / "garbage", fs::perms(0755));
    const std::string existing = script("marker", "touch \"$PWD/ran\"\n");
    for (const std::string& comspec :
         {(dir() / "missing").string(), (dir() / "folder").string(), (dir() / "text").string(),
          (dir() / "garbage").string(), std::string("D:\\COMMAND.COM"), std::string()}) {
        EXPECT_EQ(codeOfRun({"COMSPEC=" + comspec}, "sort < a >b"), ErrorCode::IllegalFunctionCall)
            << comspec;
    }
    EXPECT_FALSE(fs::exists("ran"));
}

TEST_F(CommandShellTest, WithoutComspecTheRootCommandFileIsStarted) {
    if (fs::exists("/COMMAND.COM"))
        GTEST_SKIP() << "/COMMAND.COM exists on this machine: cannot show that it is missing";
    // This script would run if the entry name were matched without regard to case, so the file
    // "ran" tells the two outcomes apart.
    const std::string lowerCase = script("marker", "touch \"$PWD/ran\"\n");
    EXPECT_EQ(codeOfRun({}, "copy a b"), ErrorCode::IllegalFunctionCall);
    EXPECT_EQ(codeOfRun({"comspec=" + lowerCase, "PATH=/bin"}, "copy a b"),
              ErrorCode::IllegalFunctionCall);
    EXPECT_FALSE(fs::exists("ran")) << "a lower-case comspec entry was used";
}

TEST_F(CommandShellTest, ChildOutputLandsOnTheScreenFromTheCursor) {
    // Standard output and standard error share one pipe, so the pieces arrive in the order they
    // were printed. The 85 zeros fill the 80 columns of row 7 and put 5 on row 8; "end" takes
    // columns 6 to 8 and leaves the cursor at column 9.
    const std::string comspec = script("talk",
                                       "printf 'hello\\n'; printf 'err\\r\\n' >&2; "
                                       "printf '%085d' 0; printf 'end'\n");
    // The two characters written from column 3 leave the cursor at column 5, which is where
    // "hello" must start.
    console.locate(5, 3);
    console.writeBytes("> ");
    run({"COMSPEC=" + comspec}, "anything");
    const Screen& screen = console.screen();
    EXPECT_EQ(screen.rowText(5).substr(0, 9), "  > hello");
    EXPECT_EQ(screen.rowText(6).substr(0, 4), "err ") << "CR LF is one line end";
    EXPECT_EQ(screen.rowText(7), std::string(80, '0'));
    EXPECT_EQ(screen.rowText(8).substr(0, 9), "00000end ");
    EXPECT_EQ(screen.cursorRow(), 8);
    EXPECT_EQ(screen.cursorColumn(), 9);
    // The program's next output continues right behind the command's: the cursor is still inside
    // the window, so runCommand adds no line end.
    console.writeBytes("next");
    EXPECT_EQ(screen.rowText(8).substr(0, 13), "00000endnext ");
}

// The interpreter writes as a program that knows nothing of the text window: from the cursor,
// wrapping at column 80 and scrolling the whole screen. Once it has ended, a cursor below the
// window gets one line end.
TEST_F(CommandShellTest, InterpreterMessagesRunOnOverTheWholeScreen) {
    /// "line 1\r\n" to "line COUNT\r\n".
    const auto lines = [](int count) {
        std::string text;
        // The backslashes are doubled so that the escapes reach the script as text and its printf
        // turns them into the control bytes.
        for (int n = 1; n <= count; ++n)
            text += "line " + std::to_string(n) + "\\r\\n";
        return text;
    };
    const struct {
        const char* name;
        int row;
        std::string printed;  ///< printf's format
        /// The start of rows after the command, by row.
        std::vector<std::pair<int, std::string>> rows;
        int cursorRow;
        int cursorColumn;
    } cases[] = {
        {"ends inside the window",
         14,
         lines(2),
         {{13, "row 13 "}, {14, "line 1 "}, {15, "line 2 "}, {16, "      "}, {24, "row 24 "}},
         16,
         1},
        // Line 11 lands on row 24 and the cursor on row 25: the line end scrolls the window.
        {"an 11-line message",
         14,
         lines(11),
         {{1, "row 1 "},
          {13, "row 13 "},
          {14, "line 2 "},
          {22, "line 10 "},
          {23, "        "},
          {24, "line 11 "},
          {25, "       "}},
         23,
         1},
        // Past row 25 the whole screen scrolls, the frame rows with it.
        {"a 13-line message",
         14,
         lines(13),
         {{1, "      "},
          {11, "row 13 "},
          {12, "line 1 "},
          {13, "line 2 "},
          {14, "line 4 "},
          {22, "line 12 "},
          {23, "        "},
          {24, "line 13 "},
          {25, "        "}},
         23,
         1},
        // A long line wraps at column 80; its line end takes the cursor below the window, and the
        // one line end after the command on to row 25.
        {"a line of 100 characters",
         22,
         std::string(100, 'x') + "\\n",
         {{22, std::string(80, 'x')}, {23, std::string(20, 'x') + " "}, {24, "row 24 "}},
         25,
         1},
    };
    for (const auto& c : cases) {
        // A console of its own keeps one case's text, cursor and window from reaching the next.
        Console screenConsole(display, keyboard);
        screenConsole.resetWindow();
        // Rows 1, 13 and 24 lie just outside the window 14 to 23 or at the top of the screen. They
        // stay put when only the window scrolls and move when the whole screen does, so they tell
        // the two apart.
        for (const int row : {1, 13, 24}) {
            screenConsole.locate(row, 1);
            screenConsole.writeBytes("row " + std::to_string(row));
        }
        screenConsole.setWindow(14, 23);
        screenConsole.locate(c.row, 1);
        const std::string comspec = script("talk", "printf '" + c.printed + "'\n");
        CommandShell shell(screenConsole, channels, {"COMSPEC=" + comspec});
        shell.runCommand("anything");
        const Screen& screen = screenConsole.screen();
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(screen.rowText(row).substr(0, text.size()), text)
                << c.name << ", row " << row;
        EXPECT_EQ(screen.cursorRow(), c.cursorRow) << c.name;
        EXPECT_EQ(screen.cursorColumn(), c.cursorColumn) << c.name;
        // The output passes over the window without changing it, even when the whole screen has
        // scrolled, so the program's later output is confined as before.
        EXPECT_EQ(screen.windowTop(), 14) << c.name;
        EXPECT_EQ(screen.windowBottom(), 23) << c.name;
    }
}

TEST_F(CommandShellTest, CursorBelowTheWindowGetsOneLineEnd) {
    const std::string comspec = script("dot", "printf '.'\n");
    console.setWindow(14, 23);
    console.locate(20, 1);
    run({"COMSPEC=" + comspec}, "x");
    EXPECT_EQ(console.screen().cursorRow(), 20);
    EXPECT_EQ(console.screen().cursorColumn(), 2) << "inside the window: no line end";
    // Row 25 is below the window's last row, 23, so the same single dot now leads to a line end
    // after the command. That brings the cursor back to row 23, column 1, while the dot stays on
    // row 25.
    console.locate(25, 1);
    run({"COMSPEC=" + comspec}, "x");
    EXPECT_EQ(console.screen().rowText(25).substr(0, 2), ". ");
    EXPECT_EQ(console.screen().cursorRow(), 23) << "below the window: one line end";
    EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(CommandShellTest, ChildGetsDefaultBreakSignalsAndNoKeyboard) {
    // Standard input is /dev/null, so read gets end of file at once and the brackets stay empty.
    // The first kill hits the program, which must ignore it for the test to go on; the second must
    // end the script before it prints "survived".
    const std::string comspec =
        script("signals",
               "read answer; printf '[%s]' \"$answer\"; kill -INT $PPID; kill -INT $$; "
               "printf 'survived'\n");
    // Started with SIGINT at its default: the program ignores it only around the command.
    ownSignals();
    struct sigaction ignore {};
    // An ignored signal stays ignored across exec, so without the reset made at the spawn the
    // script would inherit this setting and survive its own SIGINT.
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    sigaction(SIGINT, &ignore, &before);
    run({"COMSPEC=" + comspec}, "x");
    struct sigaction after {};
    // One call puts the test's former disposition back and fetches the one in force after the run,
    // so the check below sees what the command left behind, and later tests are not affected.
    sigaction(SIGINT, &before, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "the disposition is put back after the command";
    EXPECT_EQ(console.screen().rowText(1).substr(0, 3), "[] ");
    EXPECT_EQ(console.screen().rowText(1).find("survived"), std::string::npos)
        << "the child kept an ignored SIGINT";
}

// Every name a typed command is given passes the character rule of the file-name check and the
// regular-file check before its line is put together; a refused name runs nothing.
TEST_F(CommandShellTest, TypedCommandsCheckEveryNameBeforeAnythingRuns) {
    const RecordingInterpreter interpreter(dir());
    CommandShell shell(console, channels, {interpreter.comspec()});
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    fs::create_directory("folder");
    writeFile("list.lst", "records");
    // Used in both names of the last case it makes a line of 5 + 64 + 1 + 68 + 6 = 144 characters.
    // Each name passes its own checks, so the refusal comes from the length of the whole line.
    const std::string longName(60, 'n');

    enum class Command { copySpaced, copyJoined, sort };
    struct Case {
        const char* what;
        Command command;
        std::string from;
        std::string to;
        /// The code that refuses the command, or the line the interpreter is handed.
        std::variant<ErrorCode, std::string> outcome;
    };
    // A case that holds an error code expects a refusal and no new recorded command; one that
    // holds text expects exactly one new command with that wording, blanks around the redirections
    // included.
    const Case cases[] = {
        {"copy, messages to nul", Command::copySpaced, "list.lst", "list-lst.old",
         "copy list.lst list-lst.old > nul"},
        {"copy, nul joined", Command::copyJoined, "dir", "dir.old", "copy dir dir.old >nul"},
        {"sort", Command::sort, "sortdir2", "sortdir3", "sort < sortdir2 >sortdir3"},
        {"copy from a redirection", Command::copySpaced, "a>b", "b.old", ErrorCode::BadFileName},
        {"copy to a wildcard", Command::copyJoined, "list.lst", "*.old", ErrorCode::BadFileName},
        {"sort from a redirection", Command::sort, "in<put", "out", ErrorCode::BadFileName},
        {"sort to a control byte", Command::sort, "in", "o\x01t", ErrorCode::BadFileName},
        {"copy from a FIFO", Command::copySpaced, "fifo", "b.old", ErrorCode::PathFileAccessError},
        {"copy to a FIFO in another case", Command::copyJoined, "list.lst", "FIFO",
         ErrorCode::PathFileAccessError},
        {"copy to a folder", Command::copySpaced, "list.lst", "folder",
         ErrorCode::PathFileAccessError},
        {"sort from a FIFO", Command::sort, "fifo", "out", ErrorCode::PathFileAccessError},
        {"sort to a folder", Command::sort, "in", "Folder", ErrorCode::PathFileAccessError},
        {"characters before the file kind", Command::sort, "fifo", "a>b", ErrorCode::BadFileName},
        {"names before the line's length", Command::copySpaced, longName + ">", "b.old",
         ErrorCode::BadFileName},
        {"a line too long", Command::copySpaced, longName + ".lst", longName + "-lst.old",
         ErrorCode::IllegalFunctionCall},
    };
    for (const Case& c : cases) {
        // The recorded commands pile up over the cases, so each case is measured against the count
        // just before it.
        const std::size_t before = interpreter.commands().size();
        const std::optional<ErrorCode> code = codeOf([&] {
            switch (c.command) {
                case Command::copySpaced:
                    shell.copy(ResolvedName::program(c.from), ResolvedName::command(c.to),
                               ToNul::spaced);
                    break;
                case Command::copyJoined:
                    shell.copy(ResolvedName::program(c.from), ResolvedName::command(c.to),
                               ToNul::joined);
                    break;
                case Command::sort:
                    shell.sort(ResolvedName::program(c.from), ResolvedName::program(c.to));
                    break;
            }
        });
        const std::vector<std::string> commands = interpreter.commands();
        if (const ErrorCode* refusal = std::get_if<ErrorCode>(&c.outcome)) {
            EXPECT_EQ(code, *refusal) << c.what;
            EXPECT_EQ(commands.size(), before) << c.what << ": the interpreter ran";
        } else {
            EXPECT_EQ(code, std::nullopt) << c.what;
            ASSERT_EQ(commands.size(), before + 1) << c.what;
            EXPECT_EQ(commands.back(), std::get<std::string>(c.outcome)) << c.what;
        }
    }
    // The refused commands must leave the FIFO what it was; a copy that ran could have put a
    // regular file in its place by rename.
    EXPECT_EQ(fs::status("fifo").type(), fs::file_type::fifo);
}

/// The descriptors open in the process `pid`, each with what it is open on.
std::vector<std::pair<int, std::string>> openDescriptors(const std::string& pid) {
    std::vector<std::pair<int, std::string>> found;
    // For "self" the listing also holds the descriptor that reads the directory itself. A later
    // listing opens it under the same number if nothing else was left open, so two such lists can
    // be compared whole.
    for (const auto& entry : fs::directory_iterator("/proc/" + pid + "/fd"))
        found.emplace_back(std::stoi(entry.path().filename().string()),
                           fs::read_symlink(entry.path()).string());
    std::sort(found.begin(), found.end());
    return found;
}

// The interpreter tells why a command failed on a pipe of its own, which the screen never
// shows; what comes back is data, taken when it is one line as the interpreter makes them, and
// neither silence nor a flood nor an early death holds up the run.
TEST_F(CommandShellTest, TheReasonComesOnAPipeOfItsOwn) {
    // The line consists of an error number, the word for the file and the text: "5 read read
    // error: Input/output error" must come back as 5, CommandFile::Read and "read error:
    // Input/output error".
    const std::string tellRead =
        "printf '5 read read error: Input/output error\\n' >&\"$"
        "KELVORA_REASON_FD\"; ";
    // One mebibyte is more than a pipe holds by default, so the script would block on its write
    // and never end if the reason pipe were not emptied while the command runs.
    const std::string flood = "head -c 1048576 /dev/zero >&\"$KELVORA_REASON_FD\"; ";
    const struct {
        const char* name;
        std::string body;
        std::optional<CommandReason> reason;
    } cases[] = {
        {"told", "printf 'File not found - dir.lst\\n'; " + tellRead,
         CommandReason{5, CommandFile::Read, "read error: Input/output error"}},
        {"told, then a flood", tellRead + flood,
         CommandReason{5, CommandFile::Read, "read error: Input/output error"}},
        {"silent", "printf 'File not found - dir.lst\\n'; ", std::nullopt},
        {"a flood without a line end", flood, std::nullopt},
        {"not a reason line", "printf 'COPY failed\\n' >&\"$KELVORA_REASON_FD\"; ", std::nullopt},
        {"killed before telling", "kill -KILL $$; ", std::nullopt},
    };
    for (const auto& c : cases) {
        // The exit status plays no part in the result: the "silent" case also ends with 1 and
        // still yields no reason, because runCommand goes only by what came on the pipe.
        const std::string comspec = script("teller", c.body + "exit 1\n");
        Console caseConsole(display, keyboard);
        CommandShell shell(caseConsole, channels, {"COMSPEC=" + comspec});
        EXPECT_EQ(shell.runCommand("copy dir.lst dir-lst.old"), c.reason) << c.name;
        // "error" occurs in the reason text but not in what the scripts print on their output, so
        // finding it on a row means the reason pipe reached the screen.
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(caseConsole.screen().rowText(row).find("error"), std::string::npos)
                << c.name << ": the reason on row " << row;
    }
}

// The interpreter gets the write end of the reason pipe and nothing else of the program's, under
// the number the environment gives it, in place of any such entry the program had; none of it is
// left open in the program, and a process it leaves behind holding the pipe does not hold up the
// run.
TEST_F(CommandShellTest, TheReasonPipeReachesTheInterpreterAlone) {
    writeFile("open.lst", "records");
    channels.openRecordFile(ResolvedName::program("open.lst"), 1);
    // The order of the steps matters: "pid" is written before "sleeper", whose appearance tells
    // the other thread to begin. The script then loops until "listed" exists, so that its
    // descriptors are still open while they are read. The sleeping process gives up the output
    // pipe through its redirections but keeps the inherited reason pipe open.
    const std::string comspec = script(
        "descriptors",
        "echo \"$KELVORA_REASON_FD\" > \"$PWD/variable\"; env | grep -c '^KELVORA_REASON_FD=' > "
        "\"$PWD/entries\"; echo $$ > \"$PWD/pid\"; "
        "sleep 600 < /dev/null > /dev/null 2>&1 & echo $! > \"$PWD/sleeper\"; "
        "while [ ! -e \"$PWD/listed\" ]; do sleep 0.01; done\n");
    // Taken after open.lst was opened, so that file belongs to the state that must be found again
    // once the run is over.
    const std::vector<std::pair<int, std::string>> before = openDescriptors("self");
    CommandShell shell(console, channels, {"COMSPEC=" + comspec, "KELVORA_REASON_FD=1"});
    std::vector<std::pair<int, std::string>> interpreters;
    // runCommand blocks this thread until the script ends, and the script waits to be listed, so
    // the listing has to come from a second thread. Its result may be read only after the join.
    std::thread lister([&] {
        while (!fs::exists(dir() / "sleeper"))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        interpreters =
            openDescriptors(readFile(dir() / "pid").substr(0, readFile(dir() / "pid").find('\n')));
        writeFile(dir() / "listed", "");
    });
    EXPECT_EQ(shell.runCommand("anything"), std::nullopt);
    lister.join();
    const std::string sleeper = readFile("sleeper").substr(0, readFile("sleeper").find('\n'));
    // Signal 0 merely asks whether the process exists. It sleeps for 600 seconds, so finding it
    // alive means the run ended without it; it is then killed so that it does not outlast the
    // test.
    EXPECT_EQ(::kill(std::stoi(sleeper), 0), 0) << "the run waited for the process left behind";
    ::kill(std::stoi(sleeper), SIGKILL);

    EXPECT_EQ(readFile("entries"), "1\n");
    const int reasonEnd = std::stoi(readFile("variable"));
    // The program's own entry said 1. A higher number shows that the entry was replaced and that
    // the pipe did not take the place of a standard stream.
    EXPECT_GT(reasonEnd, 2);
    // The script is open in the shell that reads it.
    std::vector<int> numbers;
    for (const auto& [number, target] : interpreters)
        if (target != comspec)
            numbers.push_back(number);
    // Besides what the test itself was given to pass on.
    std::vector<int> expected = {0, 1, 2, reasonEnd};
    // Descriptors without the close-on-exec flag pass to any child, so they are expected too. The
    // one that read the directory is closed by now: fcntl returns -1, whose bits include the flag,
    // and it is left out.
    for (const auto& [number, target] : before)
        if (number > 2 && (::fcntl(number, F_GETFD) & FD_CLOEXEC) == 0)
            expected.push_back(number);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(numbers, expected);
    for (const auto& [number, target] : interpreters)
        if (number == reasonEnd) {
            EXPECT_TRUE(target.starts_with("pipe:")) << target;
        }
    // The same numbers on the same targets mean that both pipes and the handle for the child's end
    // were closed again.
    EXPECT_EQ(openDescriptors("self"), before);
}

TEST_F(CommandShellTest, TheProgramsCommandLinesWithTheRealInterpreter) {
    const std::vector<std::string> environment = {"COMSPEC=" + interpreterProgramPath()};
    writeFile("dir.lst", std::string(96 * 3, 'r'));
    writeFile("sortdir2", "\"b\",\"1\"\r\n\"A\",\"2\"\r\n\"a\",\"3\"\r\n");
    run(environment, "copy dir.lst dir-lst.old > nul");
    run(environment, "sort < sortdir2 >sortdir3");
    // No file "dir" exists, so this copy fails. It raises nothing, its message goes to nul and no
    // "dir.old" appears, which the checks below confirm together.
    run(environment, "copy dir dir.old >nul");
    EXPECT_EQ(readFile("dir-lst.old"), std::string(96 * 3, 'r'));
    EXPECT_EQ(readFile("sortdir3"), "\"A\",\"2\"\r\n\"a\",\"3\"\r\n\"b\",\"1\"\r\n");
    EXPECT_FALSE(fs::exists("dir.old"));
    EXPECT_EQ(console.screen().cursorRow(), 1) << "the messages went to nul";
    EXPECT_EQ(console.screen().rowText(1), std::string(80, ' '));

    // Without a redirection the message reaches the screen: it fills row 1 and its line end moves
    // the cursor to row 2.
    run(environment, "frob");
    EXPECT_EQ(console.screen().rowText(1).substr(0, 25), "Bad command or file name ");
    EXPECT_EQ(console.screen().cursorRow(), 2);

    CommandShell shell(console, channels, environment);
    // "dir-lst.old" is already there from the first copy, so this call also covers replacing an
    // existing destination.
    EXPECT_EQ(shell.copy(ResolvedName::program("dir.lst"), ResolvedName::command("dir-lst.old"),
                         ToNul::spaced),
              std::nullopt);
    // The message was sent to nul, yet the reason is known: it travels on its own pipe, which the
    // redirection in the command line does not touch.
    EXPECT_EQ(
        shell.copy(ResolvedName::program("dir"), ResolvedName::command("dir.old"), ToNul::joined),
        (CommandReason{ENOENT, CommandFile::Read, "File not found - dir"}));
    // An entry for the reason pipe in the program's own environment (a run started by a command)
    // gives way to this run's pipe: the interpreter reads the first entry it finds.
    CommandShell nested(console, channels, {environment.front(), "KELVORA_REASON_FD=1"});
    // Had the old entry stayed in front, the reason would have gone to descriptor 1, the command's
    // output, and the call would have returned nothing.
    EXPECT_EQ(
        nested.copy(ResolvedName::program("dir"), ResolvedName::command("dir.old"), ToNul::joined),
        (CommandReason{ENOENT, CommandFile::Read, "File not found - dir"}));
}

}  // namespace

}  // namespace kelvora
