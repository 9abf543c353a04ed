/*
 * Saves the terminal's modes, switches to raw ones and back, and reports the terminal's size. When
 * the modes cannot be read, restore_ stays empty and both mode switches do nothing.
 */
#include "terminal/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "console/screen.h"

namespace kelvora {

Terminal::Terminal(int inputFd, int outputFd, std::string_view cursorShapeReset)
    : inputFd_(inputFd),
      outputFd_(outputFd),
      leaveSequence_("\x1b[0m" + std::string(cursorShapeReset) + "\x1b[25;1H\r\n\x1b[?25h") {
    haveOriginal_ = tcgetattr(inputFd_, &original_) == 0;
    if (haveOriginal_)
        restore_.emplace(inputFd_, original_, outputFd_, leaveSequence_);
}

Terminal::~Terminal() {
    restoreModes();
    // The hook reads the leave sequence, which goes with this object.
    restore_.reset();
}

void Terminal::enterRawMode(bool keysSignal) {
    if (!haveOriginal_)
        return;
    // Starting from the saved modes, not the current ones, lets a second call with another
    // keysSignal take full effect.
    termios raw = original_;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
    if (!keysSignal)
        raw.c_lflag &= ~ISIG;
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    // A read waits, without a time limit, until at least one byte is there.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSAFLUSH would drop keys typed ahead (during a command, say); they belong to the program.
    tcsetattr(inputFd_, TCSADRAIN, &raw);
    restore_->noteRawModes(&raw);
    raw_ = true;
}

void Terminal::restoreModes() {
    if (!haveOriginal_ || !raw_)
        return;
    // The hook forgets the raw modes before the original ones return, the reverse of the order in
    // enterRawMode().
    restore_->noteRawModes(nullptr);
    tcsetattr(inputFd_, TCSADRAIN, &original_);
    raw_ = false;
}

Terminal::Size Terminal::size() const {
    winsize ws{};
    // A size of zero rows or columns counts as unknown, like a failed call.
    if (ioctl(outputFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0)
        return {Screen::rows, Screen::columns};
    return {ws.ws_row, ws.ws_col};
}

}  // namespace kelvora
