// The terminal display and keyboard on a pseudo-terminal, read back through an emulated terminal.
#include "terminal/terminal_display.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "core/failure.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal.h"
#include "terminal/terminal_keyboard.h"
#include "testing/child_process.h"
#include "tests/e2e/pty_pair.h"

namespace kelvora {

namespace {

// The modes belong to the pseudo-terminal, not to a process, so reading them here also shows what
// a child process has set on it.
termios modesOf(int fd) {
    termios t{};
    tcgetattr(fd, &t);
    return t;
}

// Compares the four flag words and each control character, since termios can hold padding that a
// bytewise comparison would read. Line speeds are left out.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// Draws in two places that tests look at later: four box characters at columns 33 to 36 of row 3,
// and a 14-character prompt at columns 53 to 66 of row 10. Text written next carries on from
// column 67.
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

// Only the start of the row is compared, as UTF-8 bytes, so a caller need not spell out the rest;
// a mismatch prints the whole terminal.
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
        // With ICANON off a key arrives without waiting for a line end, and with ISIG off Ctrl-C
        // is read as a byte instead of raising a signal. With ICRNL off Enter stays a carriage
        // return.
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        display.flush(screen);
        pty.pump();
        EXPECT_FALSE(pty.terminal().cursorVisible());
        display.finish(screen);
        // Checked while the display still exists, so it is finish() that restored the modes and
        // not the destructor.
        EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
    }
    pty.pump();
    // The shell's prompt starts on a fresh line below the screen, which has scrolled up one row
    // on this 25-row terminal.
    expectRow(pty.terminal(), 2, std::string(32, ' ') + "\u2554\u2550\u2550\u2557");
    // Row 3 of the screen is row 2 after the scroll, and the box keeps its colour 9 on 0.
    EXPECT_EQ(pty.terminal().colours(2, 33), (EmulatedTerminal::Colours{9, 0, false}));
    expectRow(pty.terminal(), 24, std::string(80, ' '));
    EXPECT_TRUE(pty.terminal().cursorVisible());
    EXPECT_EQ(pty.terminal().cursorRow(), 25);
    EXPECT_EQ(pty.terminal().cursorColumn(), 1);
    // Goes straight to the emulator, so the cell takes whatever attributes the display's last
    // output left in force. The -1 pair is no palette colour: the drawing colours must have been
    // reset.
    pty.terminal().write("$");
    EXPECT_EQ(pty.terminal().colours(25, 1), (EmulatedTerminal::Colours{-1, -1, false}));
}

TEST(TerminalDisplay, DestroyedWithoutFinishStillRestores) {
    PtyPair pty;
    const termios original = modesOf(pty.slave());
    {
        TerminalDisplay display(pty.slave(), pty.slave(), true);
        // Shows that the constructor changed the modes; otherwise the last comparison would hold
        // even if the destructor did nothing.
        EXPECT_FALSE(sameModes(modesOf(pty.slave()), original));
    }
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
}

// The display is not told of the changes: it finds them from the screen's version.
TEST(TerminalDisplay, ChangesAreShownByTheNextKeyWaitAndBeepsRing) {
    PtyPair pty;
    Screen screen = titleLikeScreen();
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    // The callback is the only route by which the later changes reach the terminal, as flush() is
    // not called again before the key is read.
    TerminalKeyboard keyboard(pty.slave(), KeyDecoder(), [&] { display.drawPending(); });
    display.flush(screen);
    for (char c : std::string("typed answer"))
        screen.writeChar(static_cast<std::uint8_t>(c));
    screen.beep();
    // Typed before the read, so readKey() does not block; the pending changes must be drawn even
    // though a key is already there.
    pty.type("k");
    EXPECT_EQ(keyboard.readKey(), Key::character('k'));
    pty.pump();
    // Offset 52 is column 53: 14 characters of prompt and 12 of answer make the 26 compared.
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
        // Each row gets a letter of its own, from A in row 1 to Y in row 25, so a row drawn in the
        // wrong place shows.
        screen.writeText(std::string(80, static_cast<char>('A' + row - 1)));
    }
    TerminalDisplay display(pty.slave(), pty.slave(), true);
    display.flush(screen);
    pty.pump();
    pty.resize(10, 30);
    raise(SIGWINCH);  // the pseudo-terminal signals its own foreground group, not this test
    display.drawPending();
    pty.pump();
    // Ten rows hold nine of the screen, each cut to 30 columns, because the last one is kept for
    // the notice.
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(pty.terminal().rowText(row), std::string(30, static_cast<char>('A' + row - 1)));
    EXPECT_EQ(pty.terminal().rowText(10), "kelvora needs 80 x 25 - this t");
    // Back at full size, the notice must give way and rows 10 to 25, which the small terminal
    // could not show, must be drawn again.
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
    Terminal terminal(pty.slave(), pty.slave());
    terminal.enterRawMode();
    std::string seen;
    // The third argument, the callback used while waiting, is left empty; the fourth receives the
    // raw bytes as they are read.
    TerminalKeyboard keyboard(pty.slave(), KeyDecoder(), {},
                              [&](std::string_view bytes) { seen += bytes; });
    // Five keys in ten or more bytes: a plain letter, the sequence for Ctrl-Left, Enter as a
    // carriage return, Ctrl-C as byte 3, and a two-byte UTF-8 letter that becomes its code page
    // 437 byte, 130.
    pty.type("a\x1b[1;5D\r\x03\xc3\xa9");
    const Key expected[] = {Key::character('a'), Key::named(Key::Kind::CtrlLeft),
                            Key::named(Key::Kind::Enter), Key::character(3), Key::character(130)};
    for (const Key& key : expected)
        EXPECT_EQ(keyboard.readKey(), key);
    // Nothing follows this byte, so the keyboard has to settle on Escape and not wait for the rest
    // of a sequence.
    pty.type("\x1b");
    EXPECT_EQ(keyboard.readKey(), Key::named(Key::Kind::Escape));
    // The same first byte, but its sequence is completed by a second write before the read: it
    // must give one Left and not Escape, '[' and 'D'.
    pty.type("\x1b");
    pty.type("[D");
    EXPECT_EQ(keyboard.readKey(), Key::named(Key::Kind::Left));
    EXPECT_EQ(seen, "a\x1b[1;5D\r\x03\xc3\xa9\x1b\x1b[D");
}

TEST(TerminalKeyboard, DiscardDropsTypedAheadKeys) {
    PtyPair pty;
    Terminal terminal(pty.slave(), pty.slave());
    terminal.enterRawMode();
    TerminalKeyboard keyboard(pty.slave(), KeyDecoder());
    // Leaves a whole key and the start of an escape sequence behind the 'x'. If the discard kept
    // that start, the 'q' typed later could be taken as part of it.
    pty.type("xy\x1b[");
    EXPECT_EQ(keyboard.readKey(), Key::character('x'));
    keyboard.discardPending();
    pty.type("q");
    EXPECT_EQ(keyboard.readKey(), Key::character('q'));
}

TEST(TerminalKeyboard, GoneTerminalIsEndOfInput) {
    PtyPair pty;
    Terminal terminal(pty.slave(), pty.slave());
    terminal.enterRawMode();
    TerminalKeyboard keyboard(pty.slave(), KeyDecoder());
    pty.closeMaster();
    // The two reads report the same end differently: nextKey() returns no value, while readKey()
    // throws a Failure.
    EXPECT_EQ(keyboard.nextKey(), std::nullopt);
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
    // The display lives in a child because the stop must halt a whole process while the test looks
    // on. The child's return value is its exit status: 0 for the right key, 3 for another, 2 if
    // the report could not be written.
    ChildProcess child([&](int ready) {
        TerminalDisplay display(pty.slave(), pty.slave(), true);
        TerminalKeyboard keyboard(pty.slave(), KeyDecoder(), [&] { display.drawPending(); });
        Screen screen = titleLikeScreen();
        display.flush(screen);
        if (write(ready, "r", 1) != 1)
            return 2;
        // Waits for a key; after the stop the screen is drawn again and the key still arrives.
        const Key key = keyboard.readKey();
        display.finish(screen);
        return key == Key::character('k') ? 0 : 3;
    });
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(child.waitForReport());
    // The report was written after the display took the terminal, so these are the raw modes that
    // must come back after SIGCONT.
    const termios raw = modesOf(pty.slave());
    EXPECT_FALSE(sameModes(raw, original));
    pty.pump();
    // Something else uses the terminal while the program is stopped.
    ASSERT_EQ(kill(child.pid(), SIGTSTP), 0);
    ASSERT_TRUE(child.waitForStop());
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), original));
    pty.pump();
    EXPECT_TRUE(pty.terminal().cursorVisible());
    // Stands for the shell's output and wipes the emulated screen, so the rows checked at the end
    // can be right only if the program drew them again.
    pty.terminal().write("\x1b[H\x1b[2Jshell output");
    ASSERT_EQ(kill(child.pid(), SIGCONT), 0);
    // kill() does not wait for the child to act on SIGCONT, so the modes are polled, for about a
    // second at most (500 times 2 ms).
    for (int i = 0; i < 500 && !sameModes(modesOf(pty.slave()), raw); ++i)
        usleep(2000);
    EXPECT_TRUE(sameModes(modesOf(pty.slave()), raw));
    // Typed only once raw mode is back: in line mode a 'k' without a line end would not reach the
    // reader.
    pty.type("k");
    const int status = child.finish().waitStatus;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    pty.pump();
    // Drawn anew, then scrolled up one row by the end.
    expectRow(pty.terminal(), 1, std::string(80, ' '));
    expectRow(pty.terminal(), 2, std::string(32, ' ') + "\u2554");
}

// A signal that ends the program, from outside or from a crash, first puts the terminal back.
class SignalRestore : public testing::TestWithParam<int> {};

// The signal is sent only after the child has reported, when the modes are already changed. The
// child must then die of that same signal, not exit normally, so that a parent such as a shell
// sees the true cause.
TEST_P(SignalRestore, ModesAreBackAndTheSignalEndsTheProcess) {
    const int signal = GetParam();
    PtyPair pty;
    const termios original = modesOf(pty.slave());
    ChildProcess child([&](int ready) {
        TerminalDisplay display(pty.slave(), pty.slave(), true);
        Screen screen;
        display.flush(screen);
        if (write(ready, "r", 1) != 1)
            return 2;
        // The child has no way out of its own here, so the signal is what ends it.
        for (;;)
            pause();
    });
    ASSERT_GT(child.pid(), 0);
    ASSERT_TRUE(child.waitForReport());
    EXPECT_FALSE(sameModes(modesOf(pty.slave()), original));
    kill(child.pid(), signal);
    const int status = child.finish().waitStatus;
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
                             // The abbreviation, such as TERM for SIGTERM, serves as the readable
                             // name of each case.
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace

}  // namespace kelvora
