/*
 * Turns each key into an editing action, applies it to the answer's text and redraws the answer.
 * Keys come in through feed: actionFor picks the action, a helper changes text_ and cursor_, and
 * show then goes over the characters again, blanks the cells that a shorter answer has freed and
 * puts the screen cursor back. cells_ remembers where each character position landed on the
 * screen, so a redraw finds the same cells after a wrap or a scroll. Enter and Break return before
 * the redraw.
 */
#include "console/answer_editor.h"

#include "console/byte_key.h"
#include "console/screen.h"

namespace kelvora {

namespace {

enum class Action {
    Type,
    Enter,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    DeleteToEnd,
    DeleteAll,
    Tab,
    Insert,
    Break,
    Nothing,
    Beep,
};

/// The control bytes of Ctrl+letter keys that edit instead of being typed, besides those that
/// stand for a named key (keyOfCtrlLetter).
Action actionForByte(std::uint8_t byte) {
    switch (byte) {
        case 29:
            return Action::Left;
        case 28:
            return Action::Right;
        case 11:
            return Action::Home;
        case 14:
            return Action::End;
        case 2:
            return Action::WordLeft;
        case 6:
            return Action::WordRight;
        case 5:
            return Action::DeleteToEnd;
        case 21:
            return Action::DeleteAll;
        case 18:
            return Action::Insert;
        case 3:
            return Action::Break;
        case 10:
        case 20:  // Ctrl+T: there is no function-key row to switch
            return Action::Nothing;
        case 7:
        case 12:
            return Action::Beep;
        default:
            return Action::Type;
    }
}

Action actionFor(Key key) {
    switch (key.kind) {
        case Key::Kind::Char:
            // Must be asked before actionForByte, whose default would type 8, 9 and 13 as
            // characters. Ctrl+H (8) is looked up again as Backspace; the second pass goes no
            // deeper, because the named kinds are not Char.
            if (const std::optional<Key::Kind> named = keyOfCtrlLetter(key.byte))
                return actionFor(Key::named(*named));
            return actionForByte(key.byte);
        case Key::Kind::Enter:
            return Action::Enter;
        case Key::Kind::Backspace:
            return Action::Backspace;
        case Key::Kind::Delete:
            return Action::Delete;
        case Key::Kind::Left:
            return Action::Left;
        case Key::Kind::Right:
            return Action::Right;
        case Key::Kind::Home:
            return Action::Home;
        case Key::Kind::End:
            return Action::End;
        case Key::Kind::CtrlLeft:
            return Action::WordLeft;
        case Key::Kind::CtrlRight:
            return Action::WordRight;
        case Key::Kind::CtrlEnd:
            return Action::DeleteToEnd;
        case Key::Kind::Escape:
            return Action::DeleteAll;
        case Key::Kind::Tab:
            return Action::Tab;
        case Key::Kind::Insert:
            return Action::Insert;
        case Key::Kind::Function:
            return Action::Nothing;
        case Key::Kind::Up:
        case Key::Kind::Down:
        case Key::Kind::CtrlHome:
        case Key::Kind::PageUp:
        case Key::Kind::PageDown:
        case Key::Kind::Other:
            return Action::Beep;
    }
    return Action::Beep;
}

// Compares ASCII ranges directly, so bytes above 127 separate words whatever the locale or the
// signedness of char.
bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

AnswerEditor::AnswerEditor(Screen& screen)
    : screen_(screen), start_{screen.cursorRow(), screen.cursorColumn()} {
    screen_.setCursorShape(CursorShape::Underline);
}

AnswerEditor::Outcome AnswerEditor::feed(Key key) {
    switch (actionFor(key)) {
        case Action::Type:
            typeCharacter(key.byte);
            break;
        case Action::Enter:
            return Outcome::Entered;
        case Action::Backspace:
            // At the first position Backspace removes the character under the cursor, as Delete
            // does: "abc" with the cursor at 0 becomes "bc".
            if (cursor_ > 0)
                erase(--cursor_, 1);
            else
                erase(0, 1);
            break;
        case Action::Delete:
            erase(cursor_, 1);
            break;
        case Action::Left:
            if (cursor_ > 0)
                --cursor_;
            break;
        case Action::Right:
            if (cursor_ < text_.size())
                ++cursor_;
            else
                typeCharacter(' ');
            break;
        case Action::Home:
            cursor_ = 0;
            break;
        case Action::End:
            cursor_ = text_.size();
            break;
        case Action::WordLeft:
            wordLeft();
            break;
        case Action::WordRight:
            wordRight();
            break;
        case Action::DeleteToEnd:
            erase(cursor_, text_.size() - cursor_);
            break;
        case Action::DeleteAll:
            erase(0, text_.size());
            cursor_ = 0;
            break;
        case Action::Tab:
            typeTab();
            break;
        case Action::Insert:
            toggleInsert();
            break;
        case Action::Break:
            return Outcome::Break;
        case Action::Nothing:
            break;
        case Action::Beep:
            refuse();
            break;
    }
    show();
    return Outcome::Editing;
}

bool AnswerEditor::typeCharacter(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    // Overwriting leaves the length alone, so it still works in a full answer. At the end there is
    // nothing to replace, and the character is added in either mode.
    if (!insert_ && cursor_ < text_.size()) {
        text_[cursor_++] = c;
        return true;
    }
    if (text_.size() >= maxLength) {
        refuse();
        return false;
    }
    text_.insert(cursor_++, 1, c);
    return true;
}

// Types at least one space, so a tab at position 8 goes on to 16. A refused space ends the loop:
// from 250, five spaces reach 255 and the sixth beeps once.
void AnswerEditor::typeTab() {
    do {
        if (!typeCharacter(' '))
            return;
    } while (cursor_ % 8 != 0);
}

// Leaves cursor_ to the caller. The check makes a position at the end a no-op, and
// std::string::erase cuts a count that is too large down to what is left.
void AnswerEditor::erase(std::size_t from, std::size_t count) {
    if (from < text_.size())
        text_.erase(from, count);
}

void AnswerEditor::wordLeft() {
    // Works on a copy, so that cursor_ stays where it was when only separators lie before it.
    std::size_t i = cursor_;
    while (i > 0 && !isWordCharacter(text_[i - 1]))
        --i;
    if (i == 0)
        return;  // no word before the cursor
    while (i > 0 && isWordCharacter(text_[i - 1]))
        --i;
    cursor_ = i;
}

void AnswerEditor::wordRight() {
    std::size_t i = cursor_;
    while (i < text_.size() && isWordCharacter(text_[i]))
        ++i;
    while (i < text_.size() && !isWordCharacter(text_[i]))
        ++i;
    cursor_ = i;
}

void AnswerEditor::toggleInsert() {
    insert_ = !insert_;
    screen_.setCursorShape(insert_ ? CursorShape::Block : CursorShape::Underline);
}

void AnswerEditor::refuse() {
    screen_.beep();
}

// Gives the position right of the last of the first count cells, which may be one column past the
// row's end; the next glyph written there wraps. start_ counts only while cells_ is empty, so a
// scroll need not adjust it.
AnswerEditor::Place AnswerEditor::placeAfter(std::size_t count) const {
    if (count == 0)
        return start_;
    const Place& last = cells_[count - 1];
    return Place{last.row, last.column + 1};
}

// Needs index to be at most cells_.size(), since a new cell is appended at the end. show keeps to
// this by going up from 0.
void AnswerEditor::showAt(std::size_t index, std::uint8_t byte) {
    if (index < cells_.size()) {
        const Place& place = cells_[index];
        if (place.visible) {
            screen_.setCursor(place.row, place.column);
            screen_.writeGlyph(byte);
        }
        return;
    }
    // A cell the answer has not reached before: written like any output, so a full row wraps and
    // the window may scroll, taking the answer's earlier cells with it.
    const Place next = placeAfter(index);
    screen_.setCursor(next.row, next.column);
    const auto scrolls = screen_.scrollCount();
    screen_.writeGlyph(byte);
    // A scroll moves the window's rows up by one: cells on its top row are lost, those below it
    // follow their text, and rows outside the window stay. This runs before the new cell is
    // recorded, because that cell's position is read after the scroll.
    if (screen_.scrollCount() != scrolls) {
        for (Place& place : cells_) {
            if (place.row == screen_.windowTop())
                place.visible = false;
            else if (place.row > screen_.windowTop() && place.row <= screen_.windowBottom())
                --place.row;
        }
    }
    // The place is read back from the cursor, as only the screen knows whether the glyph wrapped.
    // After a glyph in the last column the cursor stands one past it, so subtracting 1 holds there
    // too.
    cells_.push_back(Place{screen_.cursorRow(), screen_.cursorColumn() - 1});
}

void AnswerEditor::placeCursor(std::size_t index) {
    const Place place = index < cells_.size() ? cells_[index] : placeAfter(index);
    // A cell that has scrolled away has no row any more, so the cursor waits on the window's top
    // row in that cell's column.
    screen_.setCursor(place.visible ? place.row : screen_.windowTop(), place.column);
}

void AnswerEditor::show() {
    for (std::size_t i = 0; i < text_.size(); ++i)
        showAt(i, static_cast<std::uint8_t>(text_[i]));
    // shown_ still holds the previous length here. Going from "abcd" to "abc" blanks index 3 only;
    // cells freed earlier are left alone.
    for (std::size_t i = text_.size(); i < shown_; ++i)
        showAt(i, ' ');
    shown_ = text_.size();
    placeCursor(cursor_);
}

void AnswerEditor::moveBehindAnswer() {
    placeCursor(text_.size());
}

}  // namespace kelvora
