/*
 * Feeds key sequences to an AnswerEditor on a real Screen and checks both the answer and what the
 * screen shows. keysOf builds a sequence from strings, named keys and ready-made keys, and feedAll
 * plays it. The first tests cover the editing rules, the two ways an answer ends, the cursor shape
 * and the length limit; the later ones place the answer where it frees cells, wraps or scrolls.
 */
#include "console/answer_editor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "console/screen.h"

namespace kelvora {

namespace {

using Kind = Key::Kind;
using Step = std::variant<std::string_view, Kind, Key>;

// Keeps the low five bits, which is how a terminal forms control bytes: 'R' (0x52) gives 18 and
// ']' (0x5d) gives 29. The result is a character key, so the editor has to recognize the byte
// itself.
Key ctrl(char letter) {
    return Key::character(static_cast<std::uint8_t>(letter & 0x1f));
}

// A string becomes one character key per byte, a Kind a named key, and a Key goes in as it is. The
// keys are copies, so a temporary string passed as a step need only live until the call returns.
std::vector<Key> keysOf(std::initializer_list<Step> steps) {
    std::vector<Key> keys;
    for (const Step& step : steps) {
        if (const auto* text = std::get_if<std::string_view>(&step)) {
            // The cast keeps bytes above 127 in the range 128 to 255 where char is signed.
            for (char c : *text)
                keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
        } else if (const auto* kind = std::get_if<Kind>(&step)) {
            keys.push_back(Key::named(*kind));
        } else {
            keys.push_back(std::get<Key>(step));
        }
    }
    return keys;
}

// Returns the outcome of the last key only and does not stop at Entered or Break, so a key that
// ends the answer belongs at the end of the sequence. No keys at all give Editing.
AnswerEditor::Outcome feedAll(AnswerEditor& editor, const std::vector<Key>& keys) {
    AnswerEditor::Outcome outcome = AnswerEditor::Outcome::Editing;
    for (const Key& key : keys)
        outcome = editor.feed(key);
    return outcome;
}

struct EditCase {
    const char* name;
    std::vector<Key> keys;
    std::string text;
    std::size_t cursor;
    int beeps = 0;
};

TEST(AnswerEditorTest, KeysEditTheAnswer) {
    // Text and cursor are those after the last key. In "word left" the 13 characters leave the
    // cursor at 13, and stepping over "four" brings it to 9. Bytes 27 and 127 fed as characters
    // are typed, unlike the named Escape and Backspace.
    const EditCase cases[] = {
        {"typing", keysOf({"abc"}), "abc", 3},
        {"overwrite", keysOf({"abc", Kind::Home, "X"}), "Xbc", 1},
        {"insert", keysOf({"abc", Kind::Home, Kind::Insert, "XY"}), "XYabc", 2},
        {"Ctrl+R inserts", keysOf({"abc", Kind::Home, ctrl('R'), "X"}), "Xabc", 1},
        {"Ins twice overwrites", keysOf({"abc", Kind::Home, Kind::Insert, Kind::Insert, "X"}),
         "Xbc", 1},
        {"overwrite past the end adds", keysOf({"ab", Kind::Left, "XYZ"}), "aXYZ", 4},
        {"backspace", keysOf({"abc", Kind::Backspace}), "ab", 2},
        {"Ctrl+H", keysOf({"abc", Kind::Left, ctrl('H')}), "ac", 1},
        {"backspace at the first position", keysOf({"abc", Kind::Home, Kind::Backspace}), "bc", 0},
        {"backspace on nothing", keysOf({Kind::Backspace}), "", 0},
        {"delete", keysOf({"abc", Kind::Left, Kind::Left, Kind::Delete}), "ac", 1},
        {"delete at the end", keysOf({"abc", Kind::Delete}), "abc", 3},
        {"left", keysOf({"abc", Kind::Left}), "abc", 2},
        {"Ctrl+]", keysOf({"abc", ctrl(']')}), "abc", 2},
        {"left at the first position", keysOf({"a", Kind::Home, Kind::Left}), "a", 0},
        {"right", keysOf({"abc", Kind::Home, Kind::Right}), "abc", 1},
        {"Ctrl+\\", keysOf({"abc", Kind::Home, ctrl('\\')}), "abc", 1},
        {"right at the end adds a space", keysOf({"ab", Kind::Right}), "ab ", 3},
        {"home and end", keysOf({"abc", Kind::Home, Kind::End}), "abc", 3},
        {"Ctrl+K and Ctrl+N", keysOf({"abc", ctrl('K'), "Z", ctrl('N'), "d"}), "Zbcd", 4},
        {"word left", keysOf({"one two3 four", Kind::CtrlLeft}), "one two3 four", 9},
        {"word left twice", keysOf({"one two3 four", Kind::CtrlLeft, ctrl('B')}), "one two3 four",
         4},
        {"word left inside a word", keysOf({"hello world", Kind::Left, Kind::CtrlLeft}),
         "hello world", 6},
        {"word left over punctuation", keysOf({"ab..cd", Kind::CtrlLeft, Kind::CtrlLeft}), "ab..cd",
         0},
        // Only letters and digits make a word: punctuation and characters above 127 end one.
        {"word left stops behind punctuation", keysOf({"ab..cd", Kind::CtrlLeft}), "ab..cd", 4},
        {"word right stops behind punctuation", keysOf({"ab..cd", Kind::Home, Kind::CtrlRight}),
         "ab..cd", 4},
        {"word left over digits", keysOf({"12 34", Kind::CtrlLeft, Kind::CtrlLeft}), "12 34", 0},
        {"word left stops at a character above 127",
         keysOf({"ab\x82"
                 "cd",
                 Kind::CtrlLeft}),
         "ab\x82"
         "cd",
         3},
        {"word left with no word before", keysOf({"  ab", Kind::Home, Kind::Right, Kind::CtrlLeft}),
         "  ab", 1},
        {"word right", keysOf({"one two  three", Kind::Home, Kind::CtrlRight}), "one two  three",
         4},
        {"word right twice", keysOf({"one two  three", Kind::Home, Kind::CtrlRight, ctrl('F')}),
         "one two  three", 9},
        {"word right to the end",
         keysOf({"one two", Kind::Home, Kind::CtrlRight, Kind::CtrlRight, Kind::CtrlRight}),
         "one two", 7},
        {"delete to the end",
         keysOf({"abcdef", Kind::Home, Kind::Right, Kind::Right, Kind::CtrlEnd}), "ab", 2},
        {"Ctrl+E", keysOf({"abcdef", Kind::Left, ctrl('E')}), "abcde", 5},
        {"escape", keysOf({"abc", Kind::Escape}), "", 0},
        {"Ctrl+U", keysOf({"abc", Kind::Left, ctrl('U'), "x"}), "x", 1},
        {"tab", keysOf({"ab", Kind::Tab}), "ab      ", 8},
        {"tab at a multiple of eight", keysOf({"abcdefgh", ctrl('I')}), "abcdefgh        ", 16},
        {"tab overwrites", keysOf({"abcdefghij", Kind::Home, Kind::Right, Kind::Tab}), "a       ij",
         8},
        {"tab inserts", keysOf({"abc", Kind::Home, Kind::Insert, Kind::Tab}), "        abc", 8},
        {"nothing keys", keysOf({"ab", ctrl('J'), ctrl('T'), Key::function(1), Key::function(12)}),
         "ab", 2},
        {"beeping keys",
         keysOf({"ab", Kind::Up, Kind::Down, Kind::PageUp, Kind::PageDown, Kind::CtrlHome,
                 Kind::Other, ctrl('G'), ctrl('L')}),
         "ab", 2, 8},
        {"control characters are typed",
         keysOf({ctrl('A'), ctrl('D'), Key::character(30), Key::character(31), Key::character(27),
                 Key::character(0), Key::character(127), Key::character(0xcd)}),
         std::string("\x01\x04\x1e\x1f\x1b\0\x7f\xcd", 8), 8},
    };
    // A new screen for each case keeps the beep count and the cells of one case out of the next.
    for (const EditCase& c : cases) {
        Screen screen;
        screen.locate(5, 11);
        AnswerEditor editor(screen);
        EXPECT_EQ(feedAll(editor, c.keys), AnswerEditor::Outcome::Editing) << c.name;
        EXPECT_EQ(editor.text(), c.text) << c.name;
        EXPECT_EQ(editor.cursor(), c.cursor) << c.name;
        EXPECT_EQ(screen.beepCount(), static_cast<std::uint64_t>(c.beeps)) << c.name;
        // Columns count from 1 and string positions from 0, so column 11 is position 10. Only the
        // answer's own length is compared; the cells behind it are the subject of
        // DeletionBlanksOnlyTheFreedCells.
        EXPECT_EQ(screen.rowText(5).substr(10, c.text.size()), c.text) << c.name;
        EXPECT_EQ(screen.cursorRow(), 5) << c.name;
        // The longest answer here has 16 characters and ends in column 26, so no case wraps and
        // the cursor column is simply the start plus the editing position.
        EXPECT_EQ(screen.cursorColumn(), 11 + static_cast<int>(c.cursor)) << c.name;
    }
}

TEST(AnswerEditorTest, EnterAndBreakEndTheEditing) {
    const std::pair<Key, AnswerEditor::Outcome> cases[] = {
        {Key::named(Kind::Enter), AnswerEditor::Outcome::Entered},
        {ctrl('M'), AnswerEditor::Outcome::Entered},
        {ctrl('C'), AnswerEditor::Outcome::Break},
    };
    for (const auto& [key, outcome] : cases) {
        Screen screen;
        AnswerEditor editor(screen);
        // One character first, so the text check shows that the ending key neither adds to the
        // answer nor clears it.
        editor.feed(Key::character('a'));
        EXPECT_EQ(editor.feed(key), outcome);
        EXPECT_EQ(editor.text(), "a");
    }
}

TEST(AnswerEditorTest, CursorShapeFollowsTheMode) {
    Screen screen;
    AnswerEditor editor(screen);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Underline);
    editor.feed(Key::named(Kind::Insert));
    EXPECT_TRUE(editor.insertMode());
    EXPECT_EQ(screen.cursorShape(), CursorShape::Block);
    // Ctrl+R must switch back what the Insert key switched on, as both flip the same mode.
    editor.feed(ctrl('R'));
    EXPECT_FALSE(editor.insertMode());
    EXPECT_EQ(screen.cursorShape(), CursorShape::Underline);
}

TEST(AnswerEditorTest, AnswerStopsAtTwoHundredFiftyFiveCharacters) {
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::size_t length;
        int beeps;
    };
    const std::string full(255, 'x');
    // Only keys that would lengthen a full answer beep. Overwriting replaces in place, and a
    // deletion makes room for one more. The tab starts at 250, adds five spaces and is refused the
    // sixth that would reach 256, hence one beep.
    const Case cases[] = {
        {"one more typed", keysOf({full, "y"}), 255, 1},
        {"inserted", keysOf({full, Kind::Home, Kind::Insert, "y"}), 255, 1},
        {"overwritten", keysOf({full, Kind::Home, "y"}), 255, 0},
        {"right at the end", keysOf({full, Kind::Right}), 255, 1},
        {"tab stops at the limit", keysOf({std::string(250, 'x'), Kind::Tab}), 255, 1},
        {"room again after a deletion", keysOf({full, Kind::Backspace, "y"}), 255, 0},
    };
    for (const Case& c : cases) {
        Screen screen;
        // From the first column, 255 characters fill three rows of 80 and 15 cells of the fourth.
        screen.locate(1, 1);
        AnswerEditor editor(screen);
        feedAll(editor, c.keys);
        EXPECT_EQ(editor.text().size(), c.length) << c.name;
        EXPECT_EQ(screen.beepCount(), static_cast<std::uint64_t>(c.beeps)) << c.name;
    }
}

TEST(AnswerEditorTest, DeletionBlanksOnlyTheFreedCells) {
    Screen screen;
    screen.locate(10, 1);
    // The row is filled before the color changes, so a cell's attribute tells whether the editor
    // has written to it.
    screen.writeText(std::string(80, '#'));
    screen.setColor(15, 0);
    screen.locate(10, 67);
    AnswerEditor editor(screen);
    feedAll(editor, keysOf({"abcd", Kind::Backspace, Kind::Backspace}));
    // Position 60 is column 61. The answer took columns 67 to 70, and the two backspaces blanked
    // 69 and 70; the marks from column 71 on must survive.
    EXPECT_EQ(screen.rowText(10).substr(60), "######ab  ##########");
    // The freed cell was blanked in the current color, while column 71 keeps the one it was filled
    // with.
    EXPECT_EQ(screen.cell(10, 69).attribute, 15);
    EXPECT_EQ(screen.cell(10, 71).attribute, 7);
    // Deleting the "a" shifts "b" to column 67 and blanks 68, the only cell freed this time.
    feedAll(editor, keysOf({Kind::Home, Kind::Delete}));
    EXPECT_EQ(screen.rowText(10).substr(60), "######b   ##########");
    EXPECT_EQ(screen.cursorColumn(), 67);
}

TEST(AnswerEditorTest, LongAnswerWrapsAndTheCursorFollowsIt) {
    Screen screen;
    screen.locate(6, 75);
    AnswerEditor editor(screen);
    feedAll(editor, keysOf({"0123456789"}));
    // Columns 75 to 80 take six characters, and the other four go to the next row.
    EXPECT_EQ(screen.rowText(6).substr(74), "012345");
    EXPECT_EQ(screen.rowText(7).substr(0, 5), "6789 ");
    EXPECT_EQ(screen.cursorRow(), 7);
    EXPECT_EQ(screen.cursorColumn(), 5);
    // A deletion at the front has to pull the text across the row break: "6" moves up to the end
    // of row 6, and the cell of the old "9" is blanked.
    feedAll(editor, keysOf({Kind::Home, Kind::Delete}));
    EXPECT_EQ(screen.rowText(6).substr(74), "123456");
    EXPECT_EQ(screen.rowText(7).substr(0, 5), "789  ");
    EXPECT_EQ(screen.cursorRow(), 6);
    EXPECT_EQ(screen.cursorColumn(), 75);
}

TEST(AnswerEditorTest, AnswerThatFillsTheRowLeavesTheCursorPending) {
    Screen screen;
    screen.locate(6, 71);
    AnswerEditor editor(screen);
    feedAll(editor, keysOf({"0123456789"}));
    // Ten characters from column 71 end exactly in column 80. The cursor then rests at 81 on the
    // same row, and the next row stays untouched until another character is written.
    EXPECT_EQ(screen.cursorRow(), 6);
    EXPECT_EQ(screen.cursorColumn(), 81);
    EXPECT_EQ(screen.rowText(7), std::string(80, ' '));
}

TEST(AnswerEditorTest, AnswerThatScrollsTheWindowKeepsItsCells) {
    Screen screen;
    screen.setWindow(14, 23);
    screen.setCursor(13, 1);
    screen.writeText("frame row");
    screen.locate(23, 71);
    AnswerEditor editor(screen);
    // The first ten characters fill columns 71 to 80 of the window's last row. The "k" needs a new
    // row and scrolls the window, which lifts "a" to "j" to row 22; row 13 lies above the window
    // and must not move.
    feedAll(editor, keysOf({"abcdefghijklmno"}));
    EXPECT_EQ(screen.rowText(22).substr(70), "abcdefghij");
    EXPECT_EQ(screen.rowText(23).substr(0, 6), "klmno ");
    EXPECT_EQ(screen.rowText(13).substr(0, 9), "frame row");
    // Writing at the front and deleting at the end proves that the remembered cells moved with the
    // scroll: "Z" has to land on row 22, not on row 23 where "a" was typed.
    feedAll(editor, keysOf({Kind::Home, "Z", Kind::End, Kind::Backspace}));
    EXPECT_EQ(screen.rowText(22).substr(70), "Zbcdefghij");
    EXPECT_EQ(screen.rowText(23).substr(0, 6), "klmn  ");
    // Each later key redraws the answer, and none of those redraws may scroll again.
    EXPECT_EQ(screen.scrollCount(), 1u);
}

TEST(AnswerEditorTest, AnswerStartingOnAFullRowBeginsOnTheNextRow) {
    Screen screen;
    screen.locate(3, 80);
    // Filling the last column leaves the cursor at 81, so the answer starts at a position that is
    // not a cell.
    screen.writeChar('>');
    AnswerEditor editor(screen);
    EXPECT_EQ(screen.cursorColumn(), 81);
    feedAll(editor, keysOf({"ab"}));
    EXPECT_EQ(screen.rowText(4).substr(0, 3), "ab ");
    EXPECT_EQ(screen.cell(3, 80).character, '>');
    // The blanks must go to row 4, where the characters really landed, and not to the recorded
    // start on row 3.
    feedAll(editor, keysOf({Kind::Escape}));
    EXPECT_EQ(screen.rowText(4).substr(0, 3), "   ");
}

TEST(AnswerEditorTest, MoveBehindAnswerSkipsFreedCells) {
    Screen screen;
    screen.locate(2, 5);
    AnswerEditor editor(screen);
    feedAll(editor, keysOf({"hello", Kind::Backspace, Kind::Backspace, Kind::Home}));
    EXPECT_EQ(screen.cursorColumn(), 5);
    // Five cells were taken but only three characters are left, so the cursor goes to column 5 + 3
    // = 8 and not behind the blanked cells.
    editor.moveBehindAnswer();
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 8);
}

}  // namespace

}  // namespace kelvora
