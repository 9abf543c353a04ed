/*
 * Runs inputLine() and waitAfterBreak() on a real Console with scripted keys, then checks the
 * returned text and what the screen model holds: cells, cursor, cursor shape and beeps. Keys must
 * be queued before the call, because it returns only once the answer has ended. The fixture's
 * console reads them through a keyboard that takes notes at each wait, which lets a test see the
 * state in the middle of a call.
 */
#include "console/input_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "core/failure.h"
#include "testing/null_display.h"
#include "testing/scripted_keyboard.h"

namespace kelvora {

namespace {

const std::string namePrompt = "(C/R for dir) ";
const std::string listingPrompt = "Do you want to print A new Directory (DIR) file";

/// Scripted keys that also note, at every key wait, how the cursor was shown and whether the
/// display had just been brought up to date.
class WatchingKeyboard : public Keyboard {
  public:
    WatchingKeyboard(ScriptedKeyboard& script, const Console& console, const NullDisplay& display)
        : script_(script), console_(console), display_(display) {}

    std::optional<Key> nextKey() override {
        shapes.push_back(console_.screen().cursorShape());
        // Compares with the count at the previous wait, so one early flush cannot pass for all
        // later waits.
        flushedBeforeWait.push_back(display_.flushes > lastFlushes_);
        lastFlushes_ = display_.flushes;
        return script_.nextKey();
    }
    void discardPending() override { script_.discardPending(); }

    std::vector<CursorShape> shapes;
    std::vector<bool> flushedBeforeWait;

  private:
    ScriptedKeyboard& script_;
    const Console& console_;
    const NullDisplay& display_;
    int lastFlushes_ = 0;
};

class InputLineTest : public ::testing::Test {
  protected:
    std::string ask(int row, int column, const std::string& prompt, bool questionMark) {
        screen.locate(row, column);
        return inputLine(console, prompt, questionMark);
    }

    std::string row(int r, int from, int length) const {
        // Screen columns count from 1, string positions from 0.
        return screen.rowText(r).substr(static_cast<std::size_t>(from - 1),
                                        static_cast<std::size_t>(length));
    }

    NullDisplay display;
    ScriptedKeyboard keys;
    // Refers to the console declared after it. That works because the constructor only stores the
    // reference, and no key is read before both exist.
    WatchingKeyboard watching{keys, console, display};
    Console console{display, watching};
    // Initialised from console, so it must be declared after it. No lines are held in these tests,
    // so looking at the model directly shows its current state.
    Screen& screen = console.screen();
};

TEST_F(InputLineTest, NamePromptAnswerStartsBehindThePrompt) {
    screen.setColor(15, 0);
    keys.line("lists");
    EXPECT_EQ(ask(10, 53, namePrompt, false), "lists");
    EXPECT_EQ(row(10, 53, 19), namePrompt + "lists");
    // The prompt has 14 characters and fills columns 53 to 66, so column 67 is the first letter of
    // the answer, typed in the colour set above.
    EXPECT_EQ(screen.cell(10, 67).attribute, 15);
    EXPECT_EQ(screen.cursorRow(), 11);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
}

TEST_F(InputLineTest, QuestionMarkFollowsThePrompt) {
    keys.line("y");
    EXPECT_EQ(ask(12, 17, listingPrompt, true), "y");
    // The 47 characters of the prompt end in column 63; the question mark and its blank follow,
    // and the answer starts in column 66.
    EXPECT_EQ(screen.cell(12, 63).character, 'e');
    EXPECT_EQ(screen.cell(12, 64).character, '?');
    EXPECT_EQ(screen.cell(12, 65).character, ' ');
    EXPECT_EQ(screen.cell(12, 66).character, 'y');
    EXPECT_EQ(screen.cursorRow(), 13);
}

TEST_F(InputLineTest, ReturnsTheAnswerReadAsOneItem) {
    // Blanks around the answer are dropped, while quotes are removed and keep the comma inside
    // them as text.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},       {"     ", ""},        {"\"\"", ""}, {"   mylist  ", "mylist"},
        {"DIR", "DIR"}, {"\"a, b\"", "a, b"},
    };
    for (const auto& [typed, answer] : cases) {
        keys.line(typed);
        EXPECT_EQ(ask(10, 53, namePrompt, false), answer) << '[' << typed << ']';
        EXPECT_EQ(screen.cursorRow(), 11) << '[' << typed << ']';
    }
}

TEST_F(InputLineTest, NotOneItemAsksAgainBelowTheMessage) {
    for (const char* typed : {"a,b", "\"quoted\" tail"}) {
        // A new console for each answer gives empty rows to compare. It reads the script directly,
        // because the watching keyboard looks at the fixture's console.
        Console fresh{display, keys};
        Screen& s = fresh.screen();
        s.locate(10, 53);
        keys.line(typed).line("ok");
        EXPECT_EQ(inputLine(fresh, namePrompt, false), "ok") << typed;
        EXPECT_EQ(s.rowText(10).substr(66, std::string(typed).size()), typed);
        // Two line ends come before the message, one closing the answer and one more, which leaves
        // row 11 blank. The new prompt then starts at column 1 of row 13.
        EXPECT_EQ(s.rowText(11), std::string(80, ' ')) << typed;
        EXPECT_EQ(s.rowText(12).substr(0, 16), "Redo from start ") << typed;
        EXPECT_EQ(s.rowText(13).substr(0, 17), namePrompt + "ok ") << typed;
        EXPECT_EQ(s.cursorRow(), 14) << typed;
        EXPECT_EQ(s.cursorColumn(), 1) << typed;
    }
}

TEST_F(InputLineTest, LongPromptWrapsInsteadOfMoving) {
    keys.line("x");
    ask(4, 70, std::string(20, 'p'), false);
    // Columns 70 to 80 take 11 of the 20 characters; the other 9 go to the next row, with the
    // answer in column 10.
    EXPECT_EQ(row(4, 70, 11), std::string(11, 'p'));
    EXPECT_EQ(row(5, 1, 10), std::string(9, 'p') + "x");
}

TEST_F(InputLineTest, EnterMovesOnFromTheCursorRow) {
    // The answer covers rows 6 and 7, but Home takes the cursor back to row 6. Enter goes on from
    // there to row 7, not 8, and still returns the whole text.
    keys.type(std::string(20, 'w')).key(Key::Kind::Home).key(Key::Kind::Enter);
    EXPECT_EQ(ask(6, 70, "", false), std::string(20, 'w'));
    EXPECT_EQ(screen.cursorRow(), 7);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(InputLineTest, CursorShownOnlyWhileWaitingAndDisplayFlushedFirst) {
    keys.type("a").key(Key::Kind::Insert).type("b").key(Key::Kind::Enter);
    ask(3, 1, "? ", false);
    // One entry for each wait, taken before its key acts: Insert is read at the second wait, so
    // the block shows from the third.
    const std::vector<CursorShape> expected = {CursorShape::Underline, CursorShape::Underline,
                                               CursorShape::Block, CursorShape::Block};
    EXPECT_EQ(watching.shapes, expected);
    EXPECT_EQ(watching.flushedBeforeWait, std::vector<bool>(4, true));
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
}

TEST_F(InputLineTest, EndOfInputRaisesCodeSixtyTwoWithTheCursorHidden) {
    // No Enter follows, so the fourth wait finds the script empty. The cursor is hidden by the
    // guard in inputLine() as the failure passes through it.
    keys.type("abc");
    try {
        ask(10, 53, namePrompt, false);
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), ErrorCode::InputPastEndOfFile);
    }
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
}

TEST_F(InputLineTest, TypingTooMuchBeepsForEachRefusedKey) {
    keys.type(std::string(257, 'z')).key(Key::Kind::Enter);
    EXPECT_EQ(ask(1, 1, "", false), std::string(255, 'z'));
    // The answer holds 255 characters, so keys 256 and 257 are refused with one beep each.
    EXPECT_EQ(screen.beepCount(), 2u);
}

TEST_F(InputLineTest, BreakEndsTheProgramAfterOneKey) {
    keys.type("abcde").key(Key::Kind::Backspace).key(Key::Kind::Home);
    // Character 3 is the break key. The pauses split what follows: the discard at the break takes
    // "typed ahead", the one after the wait takes "in the pause", and "k" is left to answer the
    // message.
    keys.key(Key::character(3)).type("typed ahead").pause().type("in the pause").pause();
    keys.type("k").type("left over");
    screen.locate(10, 53);
    EXPECT_THROW(inputLine(console, namePrompt, false), BreakKeys);
    // Backspace removed the "e", and Home put the cursor on the "a"; "*Break*" still lands behind
    // the whole answer, not over it.
    EXPECT_EQ(screen.rowText(10).substr(52, 26), namePrompt + "abcd*Break*" + " ");
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
    EXPECT_EQ(keys.discards(), 1);

    waitAfterBreak(console);
    EXPECT_EQ(screen.rowText(11).substr(0, 32), "Hit any key to return to system ");
    EXPECT_EQ(screen.cursorRow(), 12);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(keys.discards(), 2);
    // Just "k" was read, so the nine characters of "left over" remain.
    EXPECT_EQ(keys.remaining(), 9);
}

TEST_F(InputLineTest, BreakEndsEvenWhenNoKeyComes) {
    // Nothing follows the break key. waitAfterBreak() ignores what nextKey() returns, so a missing
    // key ends the wait instead of raising the end-of-input failure.
    keys.key(Key::character(3));
    EXPECT_THROW(ask(12, 17, listingPrompt, true), BreakKeys);
    waitAfterBreak(console);
    EXPECT_EQ(row(12, 64, 9), "? *Break*");
    EXPECT_EQ(row(13, 1, 31), "Hit any key to return to system");
    EXPECT_EQ(screen.cursorRow(), 14);
}

}  // namespace

}  // namespace kelvora
