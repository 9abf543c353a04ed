#pragma once

#include <string>
#include <string_view>

#include "console/display.h"
#include "console/given_answers.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "core/print_destination.h"

namespace kelvora {

/// The screen, keyboard and display together: the console the stages talk to. Every change goes to
/// the screen model; the console's own operations then give the display a chance to draw, which it
/// takes lazily. Changes written to the screen directly show at the next frame or flush. As a print
/// destination it writes at the cursor.
class Console : public PrintDestination {
  public:
    Console(Display& display, Keyboard& keyboard) : display_(display), keyboard_(keyboard) {}

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Keyboard& keyboard() { return keyboard_; }
    /// The answers given before the run, which askQuestion() takes instead of keys.
    GivenAnswers& answers() { return answers_; }

    void clearScreen();
    void clearWindow();
    void setColor(int foreground, int background);
    void locate(int row, int column);
    void setWindow(int top, int bottom);
    void resetWindow();

    int position() const override { return screen_.cursorColumn() - 1; }
    int width() const override { return Screen::columns; }
    void writeBytes(std::string_view bytes) override;
    void writeLineEnd() override;

    /// Brings the display up to date at once.
    void flush() { display_.flush(screen_); }

  private:
    /// Lets the display draw the latest changes (coalesced).
    void changed() { display_.changed(screen_); }

    Screen screen_;
    Display& display_;
    Keyboard& keyboard_;
    GivenAnswers answers_;
};

}  // namespace kelvora
