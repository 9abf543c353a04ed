// The built program in an 80 x 25 pseudo-terminal, driven by keys as a terminal sends them and
// read back cell by cell through the emulated terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "testing/file_bytes.h"
#include "testing/list_fixtures.h"
#include "testing/run_environment.h"
#include "testing/scratch_directory.h"
#include "tests/e2e/terminal_session.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;
using Colours = EmulatedTerminal::Colours;

const std::string program = programPath();
const std::string interpreter = interpreterProgramPath();
const std::string examples = exampleListPath();
const std::string prompt = "(C/R for dir) ";

namespace keys {
const std::string left = "\x1b[D";
const std::string home = "\x1b[H";
const std::string insert = "\x1b[2~";
const std::string del = "\x1b[3~";
const std::string ctrlRight = "\x1b[1;5C";
const std::string ctrlEnd = "\x1b[1;5F";
const std::string esc = "\x1b";
const std::string enter = "\r";
const std::string ctrlC = "\x03";
}  // namespace keys

class ProgramTest : public testing::Test {
  protected:
    void addList(const std::string& name) { fs::copy_file(examples, directory_ / name); }

    /// A shell script outside the run's folder.
    std::string script(const std::string& name, const std::string& body) {
        const fs::path path = tools_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms(0755));
        return path.string();
    }

    /// `overrides` (NAME=VALUE) replace the entries of the same name in the test's environment.
    std::unique_ptr<TerminalSession> start(std::vector<std::string> argv = {program}, int rows = 25,
                                           int columns = 80, const std::string& locale = "C.UTF-8",
                                           const std::vector<std::string>& overrides = {}) {
        std::vector<std::string> environment = terminalEnvironment(locale);
        environment.push_back("COMSPEC=" + interpreter);
        for (const std::string& entry : overrides) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
            environment.push_back(entry);
        }
        return std::make_unique<TerminalSession>(TerminalSession::Options{
            std::move(argv),
            directory_.string(),
            std::move(environment),
            rows,
            columns,
        });
    }

    /// Starts the program under a shell that saves the terminal's modes before and after it and
    /// its exit status in the tools folder (and lets it leave no core file). The shell's own word
    /// on a signal ("Terminated") goes there too, so the terminal shows only what the program left.
    std::unique_ptr<TerminalSession> startBetweenModeReports() {
        return start({"/bin/sh", "-c",
                      "ulimit -c 0; stty -g > \"$1/before\"; "
                      "{ \"$0\"; echo $? > \"$1/status\"; } 2> \"$1/messages\"; "
                      "stty -g > \"$1/after\"",
                      program, tools_.string()});
    }

    /// The terminal's modes after the program are those before it.
    void expectModesRestored() {
        const std::string before = readFile(tools_ / "before");
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(readFile(tools_ / "after"), before);
    }

    /// The program's exit status as the shell saw it: 128 + the signal when one ended it.
    int programStatus() { return std::stoi(readFile(tools_ / "status")); }

    /// Waits for the name prompt with the answer column still empty.
    static void waitForNamePrompt(TerminalSession& session) {
        ASSERT_TRUE(session.waitUntil([&] { return session.text(10, 53, 14) == prompt; }))
            << session.screen().text();
    }

    /// Types keys, then waits until the name answer (from row 10, column 67) reads `shown`.
    static void typeAndSee(TerminalSession& session, const std::string& bytes,
                           const std::string& shown) {
        session.type(bytes);
        ASSERT_TRUE(session.waitUntil([&] {
            return session.text(10, 67, static_cast<int>(shown.size())) == shown;
        })) << "after typing, row 10 reads:\n"
            << session.screen().rowText(10);
    }

    /// Presses a key every 100 ms until the program ends (the first ones may fall into the pause
    /// before the key wait).
    static void pressKeysUntilExit(TerminalSession& session) {
        for (int i = 0; i < 50 && !session.waitForExit(std::chrono::milliseconds(100)); ++i)
            session.type("x");
        ASSERT_TRUE(session.waitForExit());
    }

    ScratchDirectory scratch_;
    ScratchDirectory toolScratch_;
    const fs::path& directory_ = scratch_.path();
    const fs::path& tools_ = toolScratch_.path();
};

struct ExpectedCell {
    char32_t glyph = U' ';
    Colours colours{7, 0, false};
};

using ExpectedScreen = std::vector<std::vector<ExpectedCell>>;

void put(ExpectedScreen& screen, int row, int column, std::u32string_view text, int foreground) {
    for (char32_t c : text)
        screen[row - 1][column++ - 1] = {c, {foreground, 0, false}};
}

TEST_F(ProgramTest, TitleScreenEveryCellAndColour) {
    addList("dir.lst");
    auto session = start();
    waitForNamePrompt(*session);
    session->settle(std::chrono::milliseconds(100));

    ExpectedScreen expected(25, std::vector<ExpectedCell>(80));
    const std::u32string rule(9, U'\u2550');
    put(expected, 3, 33, U"\u2554" + rule + U"\u2557", 9);
    put(expected, 4, 33, U"\u2551", 9);
    put(expected, 4, 43, U"\u2551", 9);
    put(expected, 5, 33, U"\u255A" + rule + U"\u255D", 9);
    put(expected, 4, 35, U"KELVORA", 11);
    put(expected, 7, 17, U" VORTANEX ", 13);
    put(expected, 8, 16, std::u32string(49, U'_'), 15);
    put(expected, 12, 1, std::u32string(79, U' '), 15);
    put(expected, 10, 2,
        U"Name of the Directory list file without .LST ext -" + std::u32string(23, U' '), 7);
    put(expected, 10, 53, U"(C/R for dir) ", 15);

    // Row by row: the glyphs, then the colours as one letter per cell for each of foreground and
    // background, so that a difference shows as one readable line.
    const EmulatedTerminal& screen = session->screen();
    const auto colourLetter = [](int colour) { return "0123456789ABCDEF"[colour & 15]; };
    for (int row = 1; row <= 25; ++row) {
        std::string glyphs, foregrounds, backgrounds, shownForegrounds, shownBackgrounds;
        for (int column = 1; column <= 80; ++column) {
            const ExpectedCell& cell = expected[row - 1][column - 1];
            glyphs += utf8(cell.glyph);
            foregrounds += colourLetter(cell.colours.foreground);
            backgrounds += colourLetter(cell.colours.background);
            const Colours shown = screen.colours(row, column);
            shownForegrounds += shown.foreground < 0 ? '-' : colourLetter(shown.foreground);
            shownBackgrounds += shown.background < 0 ? '-' : colourLetter(shown.background);
            EXPECT_FALSE(shown.blink) << "row " << row << " column " << column;
        }
        EXPECT_EQ(screen.rowText(row), glyphs) << "row " << row;
        EXPECT_EQ(shownForegrounds, foregrounds) << "foregrounds of row " << row;
        EXPECT_EQ(shownBackgrounds, backgrounds) << "backgrounds of row " << row;
    }
    // The answer is typed from column 67 with the overwrite cursor showing.
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorShape(), 2);  // underline
    EXPECT_EQ(screen.cursorRow(), 10);
    EXPECT_EQ(screen.cursorColumn(), 67);
    // No alternate screen: the last screen stays when the program ends.
    EXPECT_EQ(session->transcript().find("\x1b[?1049h"), std::string::npos);
}

TEST_F(ProgramTest, AsciiStandInsWhenTheLocaleIsNotUtf8) {
    addList("dir.lst");
    auto session = start({program}, 25, 80, "C");
    waitForNamePrompt(*session);
    EXPECT_EQ(session->text(3, 33, 11), "+=========+");
    EXPECT_EQ(session->text(4, 33, 11), "| KELVORA |");
    EXPECT_EQ(session->text(5, 33, 11), "+=========+");
    EXPECT_EQ(session->screen().colours(3, 33), (Colours{9, 0, false}));
}

// A terminal smaller than 80 x 25 shows what fits and, on its last row in reverse video, the size
// it needs; once the terminal is large enough the notice goes and the whole screen shows.
TEST_F(ProgramTest, SmallTerminalShowsWhatFitsAndGrowingRedraws) {
    addList("dir.lst");
    auto session = start({program}, 20, 60);
    const std::string notice = "kelvora needs 80 x 25 - this terminal is 60 x 20";
    ASSERT_TRUE(session->waitUntil([&] {
        return session->text(10, 53, 8) == "(C/R for" && session->text(20, 1, 48) == notice;
    })) << session->screen().text();
    session->settle(std::chrono::milliseconds(100));
    // Clipped, not wrapped: the rows below the prompt and the title stay blank.
    EXPECT_EQ(session->text(4, 33, 11), "║ KELVORA ║");
    EXPECT_EQ(session->text(10, 2, 50), "Name of the Directory list file without .LST ext -");
    for (int row : {1, 2, 6, 9, 11, 12, 13, 19})
        EXPECT_EQ(session->screen().rowText(row), std::string(60, ' ')) << "row " << row;
    EXPECT_EQ(session->screen().rowText(20), notice + std::string(12, ' '));
    for (int column = 1; column <= 60; ++column)
        EXPECT_TRUE(session->screen().emphasis(20, column).reverse) << "column " << column;

    session->resize(25, 80);
    ASSERT_TRUE(session->waitUntil([&] {
        return session->text(10, 53, 14) == prompt &&
               session->text(8, 16, 49) == std::string(49, '_');
    })) << session->screen().text();
    EXPECT_EQ(session->screen().text().find("kelvora needs"), std::string::npos)
        << session->screen().text();
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            EXPECT_FALSE(session->screen().emphasis(row, column).reverse) << row << "," << column;
    typeAndSee(*session, "abc", "abc");
}

// While a command runs, a change of the terminal's size is acted on at once: the notice comes
// when the terminal is too small and goes, the whole screen drawn, when it is large enough again.
struct CommandCase {
    std::string name;
    /// The shell pattern of the command line the interpreter holds until it is released.
    std::string held;
    /// What the screen shows, at row 12, while that command runs.
    std::string stage;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class ResizeDuringACommand : public ProgramTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(ResizeDuringACommand, RedrawsAtOnce) {
    addList("dir.lst");
    const fs::path started = tools_ / "started";
    const fs::path release = tools_ / "release";
    const std::string comspec =
        script("holding-interpreter",
               "case \"$2\" in " + GetParam().held + ") touch '" + started.string() +
                   "'; while [ ! -e '" + release.string() +
                   "' ]; do sleep 0.02; done ;; esac\nexec " + interpreter + " \"$@\"\n");
    auto session = start({program}, 25, 80, "C.UTF-8", {"COMSPEC=" + comspec});
    waitForNamePrompt(*session);
    session->type(keys::enter);
    ASSERT_TRUE(session->waitUntil([&] { return fs::exists(started); }))
        << session->screen().text();
    ASSERT_TRUE(session->waitForText(GetParam().stage)) << session->screen().text();

    session->resize(20, 60);
    const std::string notice = "kelvora needs 80 x 25 - this terminal is 60 x 20";
    EXPECT_TRUE(session->waitUntil([&] { return session->text(20, 1, 48) == notice; }))
        << session->screen().text();
    session->resize(25, 80);
    EXPECT_TRUE(session->waitUntil([&] {
        return session->screen().text().find("kelvora needs") == std::string::npos &&
               session->text(4, 35, 7) == "KELVORA" &&
               session->screen().text().find(GetParam().stage) != std::string::npos;
    })) << session->screen().text();
    EXPECT_FALSE(session->exited());

    writeFile(release, "");
    ASSERT_TRUE(session->waitForText("Do you want to print A new Directory (DIR) file? "))
        << session->screen().text();
    session->type("n" + keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
    EXPECT_EQ(WEXITSTATUS(session->status()), 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, ResizeDuringACommand,
                         testing::Values(CommandCase{"BackupCopy", "copy*dir-lst.old*",
                                                     "(C/R for dir)"},
                                         CommandCase{"Sort", "sort*", "Sorting dir.lst file"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ProgramTest, EditorKeysInTheRealTerminal) {
    addList("xyQz.lst");
    auto session = start();
    waitForNamePrompt(*session);
    // A key the editor does not take only rings the bell.
    session->type("\x1b[A");
    ASSERT_TRUE(session->waitUntil([&] { return session->screen().bells() == 1; }));
    typeAndSee(*session, "junk", "junk");
    // A lone Esc is told from the start of a sequence by the pause after it.
    typeAndSee(*session, keys::esc, "    ");
    typeAndSee(*session, "wxyz", "wxyz");
    typeAndSee(*session, keys::left + keys::insert + "Q", "wxyQz");
    EXPECT_EQ(session->screen().cursorShape(), 1);  // block: insert mode
    typeAndSee(*session, keys::home + keys::del, "xyQz ");
    typeAndSee(*session, keys::ctrlRight + " AB", "xyQz AB");
    // From the first position Ctrl+Right goes to "AB", and Ctrl+End deletes it.
    typeAndSee(*session, keys::home + keys::ctrlRight + keys::ctrlEnd, "xyQz   ");
    session->type(keys::enter);

    // The answer "xyQz" (its trailing blank dropped) names the list: its backup appears.
    const fs::path backup = directory_ / "xyQz-lst.old";
    ASSERT_TRUE(session->waitUntil([&] { return fs::exists(backup); })) << session->screen().text();
    EXPECT_TRUE(session->waitUntil([&] { return readFile(backup) == readFile(examples); }));
}

TEST_F(ProgramTest, CtrlCAtThePromptEndsWithBreak) {
    addList("dir.lst");
    auto session = start();
    waitForNamePrompt(*session);
    typeAndSee(*session, "ab", "ab");
    session->type(keys::ctrlC);
    ASSERT_TRUE(session->waitForText("Hit any key to return to system"))
        << session->screen().text();
    EXPECT_EQ(session->text(10, 67, 9), "ab*Break*");
    EXPECT_EQ(session->text(11, 1, 31), "Hit any key to return to system");
    EXPECT_FALSE(session->exited());
    pressKeysUntilExit(*session);
    ASSERT_TRUE(WIFEXITED(session->status()));
    EXPECT_EQ(WEXITSTATUS(session->status()), 0);
    // The last screen stays, scrolled up one row: the cursor waits on a fresh line below it.
    EXPECT_EQ(session->text(3, 35, 7), "KELVORA");
    EXPECT_EQ(session->text(10, 1, 31), "Hit any key to return to system");
    EXPECT_TRUE(session->screen().cursorVisible());
    EXPECT_EQ(session->screen().cursorRow(), 25);
    EXPECT_EQ(session->screen().cursorColumn(), 1);
}

TEST_F(ProgramTest, ModesRestoredAfterBreak) {
    addList("dir.lst");
    auto session = startBetweenModeReports();
    waitForNamePrompt(*session);
    session->type(keys::ctrlC);
    ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
    pressKeysUntilExit(*session);
    expectModesRestored();
    EXPECT_EQ(programStatus(), 0);
}

TEST_F(ProgramTest, ModesRestoredAfterANormalEnd) {
    addList("dir.lst");
    auto session = startBetweenModeReports();
    waitForNamePrompt(*session);
    session->type(keys::enter);
    ASSERT_TRUE(session->waitForText("Do you want to print A new Directory (DIR) file? "))
        << session->screen().text();
    session->type("n" + keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
    EXPECT_EQ(WEXITSTATUS(session->status()), 0);
    expectModesRestored();
    EXPECT_EQ(programStatus(), 0);
}

// After the end, what the shell prints starts on a fresh line below the program's 25 rows, which
// stay as they were: in place on a taller terminal, scrolled up one row on an 80 x 25 one.
class ShellAfterTheEnd : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(ShellAfterTheEnd, PrintsBelowTheScreen) {
    const int rows = GetParam();
    addList("dir.lst");
    auto session = start({"/bin/sh", "-c", "\"$0\"; printf shell-line", program}, rows, 80);
    waitForNamePrompt(*session);
    session->type(keys::enter);
    const std::string question = "Do you want to print A new Directory (DIR) file? ";
    ASSERT_TRUE(session->waitForText(question)) << session->screen().text();
    session->type("n");
    ASSERT_TRUE(session->waitUntil([&] { return session->text(12, 17, 50) == question + "n"; }))
        << session->screen().text();
    std::vector<std::string> last;
    for (int row = 1; row <= 25; ++row)
        last.push_back(session->screen().rowText(row));
    session->type(keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();

    const int scrolled = rows == 25 ? 1 : 0;
    for (int row = 1 + scrolled; row <= 25; ++row)
        EXPECT_EQ(session->screen().rowText(row - scrolled), last[row - 1]) << "row " << row;
    EXPECT_EQ(session->screen().rowText(26 - scrolled), "shell-line" + std::string(70, ' '))
        << session->screen().text();
}

INSTANTIATE_TEST_SUITE_P(Heights, ShellAfterTheEnd, testing::Values(25, 30),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Rows";
                         });

// The parameters of every SGR sequence in `bytes` that set a colour (30-49, 90-107).
std::vector<std::string> colourCodes(const std::string& bytes) {
    std::vector<std::string> codes;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos || bytes[end] != 'm')
            continue;
        const std::string parameters = bytes.substr(at + 2, end - at - 2);
        for (std::size_t from = 0; from <= parameters.size();) {
            const std::size_t to = std::min(parameters.find(';', from), parameters.size());
            const int value = to > from ? std::stoi(parameters.substr(from, to - from)) : 0;
            if ((value >= 30 && value <= 49) || (value >= 90 && value <= 107))
                codes.push_back(parameters);
            from = to + 1;
        }
    }
    return codes;
}

// With a terminal description of fewer than 8 colours, or with NO_COLOR, no colour code is sent:
// bright text shows bold and text on a light background in reverse video, so all stays readable.
class WithoutColour : public ProgramTest, public testing::WithParamInterface<bool> {
  protected:
    /// Compiles a terminal description like xterm's but with two colours; the environment that
    /// selects it.
    std::vector<std::string> twoColourTerminal() {
        const fs::path source = tools_ / "two-colours.ti";
        std::ofstream(source) << "kelvora-two-colours|xterm with two colours,\n"
                                 "\tcolors#2, pairs#1, use=xterm-256color,\n";
        const std::string compile =
            "tic -x -o '" + (tools_ / "terminfo").string() + "' '" + source.string() + "'";
        EXPECT_EQ(std::system(compile.c_str()), 0) << compile;
        return {"TERMINFO=" + (tools_ / "terminfo").string(), "TERM=kelvora-two-colours"};
    }
};

TEST_P(WithoutColour, BoldAndReverseInsteadOfColourCodes) {
    addList("dir.lst");
    const bool description = GetParam();
    auto session =
        start({program}, 25, 80, "C.UTF-8",
              description ? twoColourTerminal() : std::vector<std::string>{"NO_COLOR=1"});
    waitForNamePrompt(*session);
    session->type(keys::enter);
    ASSERT_TRUE(session->waitForText("Do you want to print A new Directory (DIR) file? "))
        << session->screen().text();
    session->settle(std::chrono::milliseconds(100));

    EXPECT_EQ(colourCodes(session->transcript()), std::vector<std::string>{});
    using Emphasis = EmulatedTerminal::Emphasis;
    const EmulatedTerminal& screen = session->screen();
    EXPECT_EQ(screen.emphasis(4, 35), (Emphasis{true, false})) << "bright cyan title";
    EXPECT_EQ(screen.emphasis(10, 2), (Emphasis{false, false})) << "grey prompt";
    EXPECT_EQ(session->text(23, 14, 7), "dir.lst");
    EXPECT_EQ(screen.emphasis(23, 14), (Emphasis{false, true})) << "blue on grey message";
    EXPECT_EQ(screen.colours(23, 14), (Colours{-1, -1, false}));
    session->type("n" + keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
}

INSTANTIATE_TEST_SUITE_P(Terminals, WithoutColour, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "TwoColourDescription" : "NoColorVariable";
                         });

// NO_COLOR counts only when it holds something: set empty, the colours stay.
TEST_F(ProgramTest, EmptyNoColorKeepsTheColours) {
    addList("dir.lst");
    auto session = start({program}, 25, 80, "C.UTF-8", {"NO_COLOR="});
    waitForNamePrompt(*session);
    session->settle(std::chrono::milliseconds(100));
    EXPECT_NE(colourCodes(session->transcript()), std::vector<std::string>{});
    session->type(keys::enter);
    ASSERT_TRUE(session->waitForText("Do you want to print A new Directory (DIR) file? "))
        << session->screen().text();
    session->type("n" + keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
}

// TERM unset, empty or "dumb" cannot show the screen: one line on standard error says so and how
// to run without a terminal, and the program ends with status 1 before it draws or touches a file.
struct UnusableTerm {
    const char* name;
    std::vector<std::string> envArguments;  ///< how env sets TERM for the program
    const char* fault;
};

void PrintTo(const UnusableTerm& c, std::ostream* os) {
    *os << c.name;
}

class TermRefusal : public ProgramTest, public testing::WithParamInterface<UnusableTerm> {};

TEST_P(TermRefusal, EndsWithAMessageBeforeTouchingAnything) {
    addList("dir.lst");
    std::vector<std::string> argv = {"/usr/bin/env"};
    argv.insert(argv.end(), GetParam().envArguments.begin(), GetParam().envArguments.end());
    argv.insert(argv.end(), {"/bin/sh", "-c", "\"$0\" 2> \"$1/stderr\"; echo $? > \"$1/status\"",
                             program, tools_.string()});
    auto session = start(argv);
    ASSERT_TRUE(session->waitForExit());
    EXPECT_EQ(programStatus(), 1);
    const std::string message = readFile(tools_ / "stderr");
    EXPECT_TRUE(message.starts_with("kelvora: " + std::string(GetParam().fault) + ": ")) << message;
    EXPECT_NE(message.find("TERM=xterm-256color"), std::string::npos) << message;
    EXPECT_NE(message.find("input and output redirected"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(message.ends_with("\n")) << message;
    EXPECT_EQ(session->transcript(), "") << "something was drawn";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(directory_))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"dir.lst"});
    EXPECT_EQ(readFile(directory_ / "dir.lst"), readFile(examples));
}

INSTANTIATE_TEST_SUITE_P(Terms, TermRefusal,
                         testing::Values(UnusableTerm{"Unset", {"-u", "TERM"}, "TERM is not set"},
                                         UnusableTerm{"Empty", {"TERM="}, "TERM is empty"},
                                         UnusableTerm{"Dumb", {"TERM=dumb"}, "TERM is dumb"}),
                         [](const testing::TestParamInfo<UnusableTerm>& info) {
                             return info.param.name;
                         });

// The command interpreter reads nothing from the terminal, so the terminal stays the program's
// while a command runs: keys typed then are not echoed, Enter stays Enter, and they answer the
// next question.
TEST_F(ProgramTest, KeysTypedDuringACommandAnswerTheNextQuestion) {
    addList("dir.lst");
    const fs::path started = tools_ / "started";
    // Only the first command (the backup's copy) is slow.
    const std::string slowInterpreter =
        script("slow-command", "if [ ! -e '" + started.string() + "' ]; then\n    : > '" +
                                   started.string() + "'\n    sleep 2\nfi\nexec '" + interpreter +
                                   "' \"$@\"\n");
    auto session = start({program}, 25, 80, "C.UTF-8", {"COMSPEC=" + slowInterpreter});
    waitForNamePrompt(*session);
    session->type(keys::enter);
    ASSERT_TRUE(session->waitUntil([&] { return fs::exists(started); }))
        << session->screen().text();
    session->settle(std::chrono::milliseconds(100));
    const std::string duringCommand = session->screen().text();
    // The cursor shows where the command's output would go: the line below the name's answer.
    EXPECT_TRUE(session->screen().cursorVisible());
    EXPECT_EQ(session->screen().cursorRow(), 11);
    EXPECT_EQ(session->screen().cursorColumn(), 1);
    session->type("n" + keys::enter);
    session->settle(std::chrono::milliseconds(300));
    EXPECT_EQ(session->screen().text(), duringCommand) << "keys typed during the command showed";
    ASSERT_TRUE(session->waitForExit(std::chrono::seconds(20))) << session->screen().text();
    ASSERT_TRUE(WIFEXITED(session->status()));
    EXPECT_EQ(WEXITSTATUS(session->status()), 0);
    // Row 12 of the screen, which has scrolled up one row for the shell's prompt.
    EXPECT_EQ(session->text(11, 17, 50), "Do you want to print A new Directory (DIR) file? n")
        << session->screen().text();
    EXPECT_EQ(readFile(directory_ / "dir-lst.old"), readFile(examples));
}

// The pid of the program the shell started (its only child while the program runs).
pid_t childOf(pid_t parent) {
    const std::string id = std::to_string(parent);
    std::istringstream children(readFile("/proc/" + id + "/task/" + id + "/children"));
    pid_t child = -1;
    children >> child;
    return child;
}

class ModesAfterSignal : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(ModesAfterSignal, AreRestored) {
    addList("dir.lst");
    auto session = startBetweenModeReports();
    waitForNamePrompt(*session);
    const pid_t child = childOf(session->pid());
    ASSERT_GT(child, 0);
    kill(child, GetParam());
    ASSERT_TRUE(session->waitForExit());
    expectModesRestored();
    EXPECT_EQ(programStatus(), 128 + GetParam());
    // Nothing more drawn: the title stays, scrolled up one row for the shell's prompt.
    EXPECT_EQ(session->text(3, 35, 7), "KELVORA");
    // The folder's lock file goes with the run, as the terminal's modes come back.
    EXPECT_FALSE(fs::exists(directory_ / ".kelvora-lock")) << "the lock file outlived the run";
}

// Every signal whose default action ends the process ("Term" and "Core" in signal(7)), but
// SIGKILL, which cannot be caught, and SIGPIPE and SIGXFSZ, which the program ignores.
std::vector<int> endingSignals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

std::string signalName(const testing::TestParamInfo<int>& info) {
    if (info.param >= SIGRTMIN)
        return "RTMIN_" + std::to_string(info.param - SIGRTMIN);
    return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(Signals, ModesAfterSignal, testing::ValuesIn(endingSignals()), signalName);

// A run that fails shows on the screen only what the trap prints; why it failed is written below
// the final screen once the terminal is restored, one line per message of the trap.
TEST_F(ProgramTest, DiagnosticsFollowTheFinalScreen) {
    addList("dir.lst");
    auto session = start({program}, 33, 80, "C.UTF-8", {"COMSPEC=/no/such/interpreter"});
    waitForNamePrompt(*session);
    session->type(keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
    EXPECT_EQ(WEXITSTATUS(session->status()), 0);
    EXPECT_EQ(session->text(23, 5, 20), " dont know the error") << session->screen().text();
    const std::string lines[] = {
        "kelvora: error 5: Illegal function call: /no/such/interpreter: No such file or directory",
        "kelvora: error 52: Bad file name or number: channel 2 is not open (follows error 5)",
        "kelvora: error 52: Bad file name or number: channel 2 is not open (follows error 5)",
    };
    int row = 26;
    for (const std::string& line : lines) {
        // A line wider than the terminal goes on in the next row.
        const std::string shown = session->screen().rowText(row) +
                                  (line.size() > 80 ? session->screen().rowText(row + 1) : "");
        EXPECT_EQ(shown.substr(0, line.size()), line) << session->screen().text();
        row += line.size() > 80 ? 2 : 1;
    }
}

// A typed name's bytes reach the terminal below the final screen as text it can show: code page
// 437 as UTF-8, control bytes in caret notation.
TEST_F(ProgramTest, DiagnosticsShowEveryByteOfANameAsText) {
    addList("dir.lst");
    auto session = start({program}, 30);
    waitForNamePrompt(*session);
    // é, then Ctrl+O: the name é^O.x.lst holds a control character.
    session->type("\xc3\xa9\x0f.x" + keys::enter);
    ASSERT_TRUE(session->waitForText("Do you want to print A new Directory (DIR) file? "))
        << session->screen().text();
    session->type("n" + keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
    const std::string line =
        "kelvora: error 64: Bad file name: \xc3\xa9^O.x.lst: holds a control character (byte "
        "15), which a file name may not hold";
    std::string below;
    for (int row = 26; row <= 30; ++row)
        below += session->screen().rowText(row);
    EXPECT_NE(below.find(line), std::string::npos) << session->screen().text();
}

// Answered from its options, the program reads no key, yet a terminal shows the screen as usual,
// each answer where it would have been typed.
TEST_F(ProgramTest, AnsweredRunIsDrawnOnTheTerminal) {
    addList("dir.lst");
    auto session = start({program, "--list=dir", "--no-listing"});
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
    EXPECT_EQ(WEXITSTATUS(session->status()), 0);
    // The last screen has scrolled up one row for the shell's prompt.
    EXPECT_EQ(session->text(9, 53, 17), prompt + "dir") << session->screen().text();
    EXPECT_EQ(session->text(11, 17, 50), "Do you want to print A new Directory (DIR) file? n");
}

// With the screen going to a file and standard error still on the terminal, a progress line
// there says how far the run is, and is gone at the end.
TEST_F(ProgramTest, ProgressLineWhileTheScreenGoesElsewhere) {
    // Long enough to take well over the tenth of a second before the first line, however fast
    // the stages are.
    writeFile(directory_ / "dir.lst", joined(mixedCaseRecords(200000)));
    auto session = start(
        {"/bin/sh", "-c", "\"$0\" --list=dir --no-listing > screen.txt; printf done", program});
    ASSERT_TRUE(session->waitForExit(std::chrono::seconds(60))) << session->screen().text();
    EXPECT_EQ(WEXITSTATUS(session->status()), 0);
    const std::string& shown = session->transcript();
    // Each line names its stage and counts that stage's entries.
    const std::regex line(
        "\rkelvora: (export|filter|reorder|rebuild): ([0-9]+) of 20000[01] "
        "entries\x1b\\[K");
    long long most = 0;
    for (auto match = std::sregex_iterator(shown.begin(), shown.end(), line);
         match != std::sregex_iterator(); ++match)
        most = std::max(most, std::stoll((*match)[2]));
    EXPECT_GT(most, 1) << shown;
    EXPECT_NE(shown.find("\r\x1b[Kdone"), std::string::npos) << shown;
    EXPECT_EQ(session->screen().rowText(1), "done" + std::string(76, ' '));
    EXPECT_TRUE(readFile(directory_ / "screen.txt").empty());
}

// The cursor's shape is set only on a terminal whose description says how (Ss), and put back at
// the end the way it says (Se), or with Ss's style 0 when it gives no Se.
struct CursorShapeCase {
    std::string term;
    /// Every DECSCUSR the program sends, in order.
    std::vector<std::string> shapes;
    /// The description's source, compiled for the run; the system's description when empty.
    std::string description = {};
};

void PrintTo(const CursorShapeCase& c, std::ostream* os) {
    *os << c.term;
}

class CursorShapes : public ProgramTest, public testing::WithParamInterface<CursorShapeCase> {};

TEST_P(CursorShapes, FollowTheTerminalDescription) {
    addList("dir.lst");
    std::vector<std::string> terminal = {"TERM=" + GetParam().term};
    if (!GetParam().description.empty()) {
        const fs::path source = tools_ / "description.src";
        const fs::path compiled = tools_ / "terminfo";
        std::ofstream(source) << GetParam().description;
        ASSERT_EQ(std::system(("tic -x -o " + compiled.string() + " " + source.string()).c_str()),
                  0);
        terminal.push_back("TERMINFO=" + compiled.string());
    }
    auto session = start({program}, 25, 80, "C.UTF-8", terminal);
    waitForNamePrompt(*session);
    session->type(keys::enter);
    ASSERT_TRUE(session->waitForText("Do you want to print A new Directory (DIR) file? "))
        << session->screen().text();
    session->type("n" + keys::enter);
    ASSERT_TRUE(session->waitForExit()) << session->screen().text();
    const std::string& shown = session->transcript();
    const std::regex decscusr("\x1b\\[[0-9]* q");
    std::vector<std::string> shapes;
    for (auto it = std::sregex_iterator(shown.begin(), shown.end(), decscusr);
         it != std::sregex_iterator(); ++it)
        shapes.push_back(it->str());
    EXPECT_EQ(shapes, GetParam().shapes);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, CursorShapes,
    testing::Values(
        // Underline at each question and while each command runs; xterm's Se at the end.
        CursorShapeCase{"xterm-256color", {"\x1b[4 q", "\x1b[2 q"}}, CursorShapeCase{"vt100", {}},
        CursorShapeCase{"kelvora-no-se",
                        {"\x1b[4 q", "\x1b[0 q"},
                        "kelvora-no-se|a terminal that sets the cursor's shape but has no reset,\n"
                        "\tcolors#256, Ss=\\E[%p1%d q,\n"}),
    [](const testing::TestParamInfo<CursorShapeCase>& info) {
        std::string name = info.param.term;
        std::erase(name, '-');
        return name;
    });

// A run that reads no key leaves Ctrl+C its signal on the terminal, so it can be stopped like any
// command; a run that asks keeps the Ctrl keys as keys. Seen from a command the run starts.
TEST_F(ProgramTest, CtrlKeysSignalOnlyWhenNoKeyIsRead) {
    addList("dir.lst");
    const fs::path modes = tools_ / "modes";
    const std::string modeReporter =
        script("mode-reporter", "stty -a < /dev/tty >> '" + modes.string() + "'\nexec '" +
                                    interpreter + "' \"$@\"\n");
    for (const bool answered : {false, true}) {
        fs::remove(modes);
        std::vector<std::string> argv = {program};
        if (answered)
            argv.insert(argv.end(), {"--list=dir", "--no-listing"});
        auto session = start(argv, 25, 80, "C.UTF-8", {"COMSPEC=" + modeReporter});
        if (!answered) {
            waitForNamePrompt(*session);
            session->type(keys::enter);
            ASSERT_TRUE(session->waitForText("Do you want to print A new Directory (DIR) file? "))
                << session->screen().text();
            session->type("n" + keys::enter);
        }
        ASSERT_TRUE(session->waitForExit(std::chrono::seconds(20))) << session->screen().text();
        const std::string reported = readFile(modes);
        ASSERT_FALSE(reported.empty());
        // stty says "isig" when the Ctrl keys signal, "-isig" when they do not.
        EXPECT_EQ(reported.find("-isig") == std::string::npos, answered) << reported;
    }
}

}  // namespace

}  // namespace kelvora
