/*
 * Passes each operation on to the screen model and then, for those that call changed(), gives the
 * display a chance to draw. Held lines go first through release(), so the model sees changes in
 * the order they were made.
 */
#include "console/console.h"

namespace kelvora {

void Console::clearScreen() {
    release();
    screen_.clearScreen();
    changed();
}

void Console::clearWindow() {
    release();
    screen_.clearWindow();
    changed();
}

void Console::setColor(int foreground, int background) {
    release();
    // Held lines carry no colour of their own, so they had to reach the model before this.
    screen_.setColor(foreground, background);
}

void Console::locate(int row, int column) {
    release();
    screen_.locate(row, column);
    changed();
}

void Console::setWindow(int top, int bottom) {
    release();
    screen_.setWindow(top, bottom);
    changed();
}

void Console::resetWindow() {
    release();
    screen_.resetWindow();
    changed();
}

void Console::writeBytes(std::string_view bytes) {
    if (holdsLines_ && !held_.holding() && HeldLines::canBegin(screen_, bytes))
        held_.begin(screen_);
    if (held_.holding()) {
        if (held_.append(bytes))
            return;
        // The refused bytes continue the current line, so the held part must be on the screen
        // first.
        release();
    }
    screen_.writeText(bytes);
    changed();
}

void Console::writeLineEnd() {
    if (held_.holding()) {
        held_.endLine();
        if (held_.lines() % linesPerBatch == 0) {
            release();
            changed();
        }
        return;
    }
    screen_.writeLineEnd();
    changed();
}

}  // namespace kelvora
