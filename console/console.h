#pragma once

#include <string>
#include <string_view>

#include "console/display.h"
#include "console/given_answers.h"
#include "console/held_lines.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "core/print_destination.h"

namespace kelvora {

/// The screen, keyboard and display together: the console the stages talk to. Every change goes to
/// the screen model; the console's own operations then give the display a chance to draw, which it
/// takes lazily. Changes written to the screen directly show at the next frame or flush. As a print
/// destination it writes at the cursor.
///
/// While lines are held (holdLines(), a stage's echo of each entry), plain lines printed into the
/// text window from column 1 are held back and handed to the model in batches (HeldLines):
/// whatever looks at the screen through the console (any other operation, screen(), the display
/// at each batch) finds it exactly as printing line by line would have left it.
class Console : public PrintDestination {
  public:
    Console(Display& display, Keyboard& keyboard) : display_(display), keyboard_(keyboard) {}

    Screen& screen() {
        release();
        return screen_;
    }
    const Screen& screen() const {
        release();
        return screen_;
    }
    Keyboard& keyboard() { return keyboard_; }
    /// The answers given before the run, which askQuestion() takes instead of keys.
    GivenAnswers& answers() { return answers_; }

    void clearScreen();
    void clearWindow();
    void setColor(int foreground, int background);
    void locate(int row, int column);
    void setWindow(int top, int bottom);
    void resetWindow();

    int position() const override {
        return held_.holding() ? held_.lineLength() : screen_.cursorColumn() - 1;
    }
    int width() const override { return Screen::columns; }
    void writeBytes(std::string_view bytes) override;
    void writeLineEnd() override;

    /// Starts holding plain window lines back; stopHoldingLines() hands them over and stops.
    void holdLines() { holdsLines_ = true; }
    void stopHoldingLines() {
        release();
        holdsLines_ = false;
    }

    /// Gives the display its chance to show what was written to the screen directly (it may wait
    /// and coalesce).
    void refresh() {
        release();
        changed();
    }

    /// Brings the display up to date at once.
    void flush() {
        release();
        display_.flush(screen_);
    }

  private:
    /// How many held lines go to the model at a time, the display then given its chance to draw.
    static constexpr std::uint64_t linesPerBatch = 64;

    /// Lets the display draw the latest changes (coalesced).
    void changed() { display_.changed(screen_); }
    /// Hands the held lines to the screen model.
    void release() const { held_.release(screen_); }

    // Releasing held lines changes no state anyone can see, so even a const look may do it.
    mutable Screen screen_;
    mutable HeldLines held_;
    bool holdsLines_ = false;
    Display& display_;
    Keyboard& keyboard_;
    GivenAnswers answers_;
};

/// Holds plain window lines back on a console (Console::holdLines) for as long as it lives, so
/// that they reach the screen model also when a failure ends the loop that prints them.
class HoldingWindowLines {
  public:
    explicit HoldingWindowLines(Console& console) : console_(console) { console_.holdLines(); }
    ~HoldingWindowLines() { console_.stopHoldingLines(); }
    HoldingWindowLines(const HoldingWindowLines&) = delete;
    HoldingWindowLines& operator=(const HoldingWindowLines&) = delete;

  private:
    Console& console_;
};

}  // namespace kelvora
