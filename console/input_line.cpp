#include "console/input_line.h"

#include <chrono>
#include <thread>

#include "console/answer_editor.h"
#include "console/answer_item.h"
#include "console/console.h"

namespace kelvora {

namespace {

/// How long "Hit any key" stands before keys count, so that a key still held from the break
/// does not end the wait at once.
constexpr std::chrono::milliseconds breakPause{300};

/// Hides the text cursor however inputLine is left: it is shown only while an answer is typed.
class HideCursorOnExit {
  public:
    explicit HideCursorOnExit(Screen& screen) : screen_(screen) {}
    ~HideCursorOnExit() { screen_.setCursorShape(CursorShape::Hidden); }
    HideCursorOnExit(const HideCursorOnExit&) = delete;
    HideCursorOnExit& operator=(const HideCursorOnExit&) = delete;

  private:
    Screen& screen_;
};

[[noreturn]] void endOnBreak(Console& console, AnswerEditor& editor) {
    console.keyboard().discardPending();
    console.screen().setCursorShape(CursorShape::Hidden);
    editor.moveBehindAnswer();
    console.writeBytes("*Break*");
    throw BreakKeys{};
}

/// Lets the user type one answer at the cursor; returns it when Enter is pressed.
std::string editAnswer(Console& console) {
    AnswerEditor editor(console.screen());
    console.changed();
    for (;;) {
        console.flush();
        const Key key = console.keyboard().readKey();
        const AnswerEditor::Outcome outcome = editor.feed(key);
        if (outcome == AnswerEditor::Outcome::Break)
            endOnBreak(console, editor);
        console.changed();
        if (outcome == AnswerEditor::Outcome::Entered)
            return editor.text();
    }
}

}  // namespace

std::string inputLine(Console& console, std::string_view prompt, bool withQuestionMark) {
    HideCursorOnExit hide(console.screen());
    for (;;) {
        console.writeBytes(prompt);
        if (withQuestionMark)
            console.writeBytes("? ");
        const std::string answer = editAnswer(console);
        console.screen().setCursorShape(CursorShape::Hidden);
        console.writeLineEnd();
        if (std::optional<std::string> item = readAnswerItem(answer))
            return *std::move(item);
        console.writeLineEnd();
        console.writeBytes("Redo from start");
        console.writeLineEnd();
    }
}

void waitAfterBreak(Console& console) {
    console.writeLineEnd();
    console.writeBytes("Hit any key to return to system");
    console.flush();
    std::this_thread::sleep_for(breakPause);
    console.keyboard().discardPending();
    console.keyboard().nextKey();
    console.writeLineEnd();
    console.flush();
}

}  // namespace kelvora
