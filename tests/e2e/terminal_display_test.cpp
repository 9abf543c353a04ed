// The terminal display and keyboard on a pseudo-terminal, read back through an emulated terminal.
#include "terminal/terminal_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "console/screen.h"
#include "core/failure.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_keyboard.h"
#include "tests/e2e/pty_pair.h"

namespace kelvora {

namespace {

termios modesOf(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return t;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

Screen titleLikeScreen() {
    Screen screen;
    screen.clearScreen();
    screen.setColor(9, 0);
    screen.locate(3, 33);
    screen.writeText("\xc9\xcd\xcd\xbb");
    screen.setColor(15, 0);
    screen.locate(10, 53);
    screen.writeText("(C/R for dir) ");
    return screen;
}

void expectRow(EmulatedTerminal& terminal, int row, const std::string& text) {
    EXPECT_EQ(terminal.rowText(row).substr(0, text.size()), text) << terminal.text();
}

TEST(TerminalDisplay, RawWhileRunningAndRestoredAtFinish) {
    PtyPair pty;
    const termios original = modesOf(pty.slave());
    Screen screen = titleLikeScreen();
    {
        TerminalDisplay display(pty.slave(), pty.slave(), true);
        const termios raw = modesOf(pty.slave());
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        display.flush(screen);
        pty.pump();
        EXPECT_FALSE(pty.terminal().cursorVisible());
        display.finish(screen);
        EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
    }
    pty.pump();
    expectRow(pty.terminal(), 3, std::string(32, ' ') + "\u2554\u2550\u2550\u2557");
    EXPECT_EQ(pty.terminal().colours(3, 33), (EmulatedTerminal::Colours{9, 0, false}));
    // The cursor shows where the last output left it, for the shell's prompt.
    EXPECT_TRUE(pty.terminal().cursorVisible());
    EXPECT_EQ(pty.terminal().cursorRow(), 10);
    EXPECT_EQ(pty.terminal().cursorColumn(), 67);
}

TEST(TerminalDisplay, DestroyedWithoutFinishStillRestores) {
    PtyPair pty;
    const termios original = modesOf(pty.slave());
    {
        TerminalDisplay display(pty.slave(), pty.slave(), true);
        EXPECT_FALSE(sameModes(modesOf(pty.slave()), original));
    }
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
}

TEST(TerminalDisplay, SuspendHandsBackAndResumeRedraws) {
    PtyPair pty;
    const termios original = modesOf(pty.slave());
    Screen screen = titleLikeScreen();
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    display.flush(screen);
    display.suspend(screen);
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
    pty.pump();
    EXPECT_TRUE(pty.terminal().cursorVisible());
    EXPECT_EQ(pty.terminal().cursorRow(), 10);
    EXPECT_EQ(pty.terminal().cursorColumn(), 67);
    // A command writes straight to the terminal.
    const std::string noise = "\x1b[H\x1b[31mnoise\r\nmore noise";
    ASSERT_EQ(write(pty.slave(), noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));
    display.resume(screen);
    EXPECT_FALSE(sameModes(modesOf(pty.slave()), original));
    pty.pump();
    expectRow(pty.terminal(), 1, std::string(80, ' '));
    expectRow(pty.terminal(), 2, std::string(80, ' '));
    expectRow(pty.terminal(), 3, std::string(32, ' ') + "\u2554");
    EXPECT_EQ(pty.terminal().colours(1, 1), (EmulatedTerminal::Colours{7, 0, false}));
    EXPECT_FALSE(pty.terminal().cursorVisible());
    display.finish(screen);
}

TEST(TerminalDisplay, ChangesAreShownByTheNextKeyWaitAndBeepsRing) {
    PtyPair pty;
    Screen screen = titleLikeScreen();
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    TerminalKeyboard keyboard(display, KeyDecoder());
    for (char c : std::string("typed answer")) {
        screen.writeChar(static_cast<std::uint8_t>(c));
        display.changed(screen);
    }
    screen.beep();
    display.changed(screen);
    pty.type("k");
    EXPECT_EQ(keyboard.readKey(), Key::character('k'));
    pty.pump();
    EXPECT_EQ(pty.terminal().rowText(10).substr(52, 26), "(C/R for dir) typed answer");
    EXPECT_EQ(pty.terminal().bells(), 1);
    display.finish(screen);
}

TEST(TerminalDisplay, ResizeRedrawsWhatFits) {
    PtyPair pty;
    Screen screen;
    screen.clearScreen();
    screen.resetWindow();
    for (int row = 1; row <= 25; ++row) {
        screen.locate(row, 1);
        screen.writeText(std::string(80, static_cast<char>('A' + row - 1)));
    }
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    display.flush(screen);
    pty.pump();
    pty.resize(10, 30);
    raise(SIGWINCH);  // the pseudo-terminal signals its own foreground group, not this test
    display.drawPending();
    pty.pump();
    for (int row = 1; row <= 10; ++row)
        EXPECT_EQ(pty.terminal().rowText(row), std::string(30, static_cast<char>('A' + row - 1)));
    pty.resize(25, 80);
    raise(SIGWINCH);
    display.drawPending();
    pty.pump();
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(pty.terminal().rowText(row), std::string(80, static_cast<char>('A' + row - 1)));
    display.finish(screen);
}

TEST(TerminalKeyboard, DecodesTypedKeysAndTellsEscFromSequences) {
    PtyPair pty;
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    TerminalKeyboard keyboard(display, KeyDecoder());
    pty.type("a\x1b[1;5D\r\x03\xc3\xa9");
    const Key expected[] = {Key::character('a'), Key::named(Key::Kind::CtrlLeft),
                            Key::named(Key::Kind::Enter), Key::character(3), Key::character(130)};
    for (const Key& key : expected)
        EXPECT_EQ(keyboard.readKey(), key);
    pty.type("\x1b");
    EXPECT_EQ(keyboard.readKey(), Key::named(Key::Kind::Escape));
    pty.type("\x1b");
    pty.type("[D");
    EXPECT_EQ(keyboard.readKey(), Key::named(Key::Kind::Left));
}

TEST(TerminalKeyboard, DiscardDropsTypedAheadKeys) {
    PtyPair pty;
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    TerminalKeyboard keyboard(display, KeyDecoder());
    pty.type("xy\x1b[");
    EXPECT_EQ(keyboard.readKey(), Key::character('x'));
    keyboard.discardPending();
    pty.type("q");
    EXPECT_EQ(keyboard.readKey(), Key::character('q'));
}

TEST(TerminalKeyboard, GoneTerminalIsEndOfInput) {
    PtyPair pty;
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    TerminalKeyboard keyboard(display, KeyDecoder());
    pty.closeMaster();
    try {
        keyboard.readKey();
        ADD_FAILURE() << "no failure raised";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), ErrorCode::InputPastEndOfFile);
    }
}

// A stop from outside hands the terminal back to the shell; continuing takes it again.
TEST(TerminalDisplay, StopHandsTheTerminalBackAndContinueTakesIt) {
    PtyPair pty;
    const termios original = modesOf(pty.slave());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalDisplay display(pty.slave(), pty.slave(), true);
        TerminalKeyboard keyboard(display, KeyDecoder());
        Screen screen = titleLikeScreen();
        display.flush(screen);
        if (write(ready[1], "r", 1) != 1)
            _exit(2);
        // Waits for a key; after the stop the screen is drawn again and the key still arrives.
        const Key key = keyboard.readKey();
        display.finish(screen);
        _exit(key == Key::character('k') ? 0 : 3);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    const termios raw = modesOf(pty.slave());
    EXPECT_FALSE(sameModes(raw, original));
    pty.pump();
    // Something else uses the terminal while the program is stopped.
    ASSERT_EQ(kill(child, SIGTSTP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
    pty.pump();
    EXPECT_TRUE(pty.terminal().cursorVisible());
    pty.terminal().write("\x1b[H\x1b[2Jshell output");
    ASSERT_EQ(kill(child, SIGCONT), 0);
    for (int i = 0; i < 500 && !sameModes(modesOf(pty.slave()), raw); ++i)
        usleep(2000);
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), raw));
    pty.type("k");
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    pty.pump();
    expectRow(pty.terminal(), 1, std::string(80, ' '));
    expectRow(pty.terminal(), 3, std::string(32, ' ') + "\u2554");
}

// A signal that ends the program, from outside or from a crash, first puts the terminal back.
class SignalRestore : public testing::TestWithParam<int> {};

TEST_P(SignalRestore, ModesAreBackAndTheSignalEndsTheProcess) {
    const int signal = GetParam();
    PtyPair pty;
    const termios original = modesOf(pty.slave());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminalDisplay display(pty.slave(), pty.slave(), true);
        Screen screen;
        display.flush(screen);
        if (write(ready[1], "r", 1) != 1)
            _exit(2);
        for (;;)
            pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    close(ready[1]);
    EXPECT_FALSE(sameModes(modesOf(pty.slave()), original));
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
    pty.pump();
    EXPECT_TRUE(pty.terminal().cursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalRestore,
                         testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,
                                         SIGFPE),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

}  // namespace kelvora
