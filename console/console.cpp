#include "console/console.h"

namespace kelvora {

void Console::clearScreen() {
    screen_.clearScreen();
    changed();
}

void Console::clearWindow() {
    screen_.clearWindow();
    changed();
}

void Console::setColor(int foreground, int background) {
    screen_.setColor(foreground, background);
}

void Console::locate(int row, int column) {
    screen_.locate(row, column);
    changed();
}

void Console::setWindow(int top, int bottom) {
    screen_.setWindow(top, bottom);
    changed();
}

void Console::resetWindow() {
    screen_.resetWindow();
    changed();
}

void Console::writeBytes(std::string_view bytes) {
    screen_.writeText(bytes);
    changed();
}

void Console::writeLineEnd() {
    screen_.writeLineEnd();
    changed();
}

}  // namespace kelvora
