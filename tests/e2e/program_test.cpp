// The built program in an 80 x 25 pseudo-terminal, driven by keys as a terminal sends them and
// read back cell by cell through the emulated terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/terminal_session.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;
using Colours = EmulatedTerminal::Colours;

const std::string program = KELVORA_BINARY_DIR "/app/kelvora";
const std::string interpreter = KELVORA_BINARY_DIR "/interpreter/kelvora-command";
const std::string examples = KELVORA_SOURCE_DIR "/examples/dir.lst";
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

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelvora-e2e-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
    }
    void TearDown() override { fs::remove_all(directory_); }

    void addList(const std::string& name) { fs::copy_file(examples, directory_ / name); }

    std::unique_ptr<TerminalSession> start(std::vector<std::string> argv = {program}, int rows = 25,
                                           int columns = 80,
                                           const std::string& locale = "C.UTF-8") {
        return std::make_unique<TerminalSession>(TerminalSession::Options{
            std::move(argv),
            directory_.string(),
            {"TERM=xterm-256color", "LANG=" + locale, "LC_ALL=" + locale, "COMSPEC=" + interpreter},
            rows,
            columns,
        });
    }

    /// Starts the program under a shell that prints the terminal's modes before and after it.
    std::unique_ptr<TerminalSession> startBetweenModeReports() {
        return start({"/bin/sh", "-c", "stty -g; \"$0\"; stty -g", program});
    }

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

    fs::path directory_;
};

// The terminal modes the shell printed before and after the program.
std::vector<std::string> modeReports(const std::string& transcript) {
    static const std::regex report("[0-9a-f]+(:[0-9a-f]+){20,}");
    std::vector<std::string> reports;
    for (auto it = std::sregex_iterator(transcript.begin(), transcript.end(), report);
         it != std::sregex_iterator(); ++it)
        reports.push_back(it->str());
    return reports;
}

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

TEST_F(ProgramTest, SmallTerminalShowsWhatFitsAndGrowingRedraws) {
    addList("dir.lst");
    auto session = start({program}, 20, 60);
    ASSERT_TRUE(session->waitUntil([&] { return session->text(10, 53, 8) == "(C/R for"; }))
        << session->screen().text();
    session->settle(std::chrono::milliseconds(100));
    // Clipped, not wrapped: the rows below the prompt and the title stay blank.
    EXPECT_EQ(session->text(4, 33, 11), "║ KELVORA ║");
    EXPECT_EQ(session->text(10, 2, 50), "Name of the Directory list file without .LST ext -");
    for (int row : {1, 2, 6, 9, 11, 12, 13, 20})
        EXPECT_EQ(session->screen().rowText(row), std::string(60, ' ')) << "row " << row;

    session->resize(25, 80);
    ASSERT_TRUE(session->waitUntil([&] {
        return session->text(10, 53, 14) == prompt &&
               session->text(8, 16, 49) == std::string(49, '_');
    })) << session->screen().text();
    typeAndSee(*session, "abc", "abc");
}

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
    // The last screen stays, the cursor where the last output left it.
    EXPECT_EQ(session->text(4, 35, 7), "KELVORA");
    EXPECT_TRUE(session->screen().cursorVisible());
    EXPECT_EQ(session->screen().cursorRow(), 12);
    EXPECT_EQ(session->screen().cursorColumn(), 1);
}

TEST_F(ProgramTest, ModesRestoredAfterBreak) {
    addList("dir.lst");
    auto session = startBetweenModeReports();
    waitForNamePrompt(*session);
    session->type(keys::ctrlC);
    ASSERT_TRUE(session->waitForText("Hit any key to return to system"));
    pressKeysUntilExit(*session);
    const std::vector<std::string> reports = modeReports(session->transcript());
    ASSERT_EQ(reports.size(), 2u) << session->transcript();
    EXPECT_EQ(reports[0], reports[1]);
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
    const std::vector<std::string> reports = modeReports(session->transcript());
    ASSERT_EQ(reports.size(), 2u) << session->transcript();
    EXPECT_EQ(reports[0], reports[1]);
}

// The pid of the program the shell started.
pid_t childOf(pid_t parent) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = readFile(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            return static_cast<pid_t>(std::stoi(name));
    }
    return -1;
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
    const std::vector<std::string> reports = modeReports(session->transcript());
    ASSERT_EQ(reports.size(), 2u) << session->transcript();
    EXPECT_EQ(reports[0], reports[1]);
    // Nothing more drawn: the title stays as it was.
    EXPECT_EQ(session->text(4, 35, 7), "KELVORA");
}

INSTANTIATE_TEST_SUITE_P(Signals, ModesAfterSignal, testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

}  // namespace kelvora
