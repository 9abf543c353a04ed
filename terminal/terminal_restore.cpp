#include "terminal/terminal_restore.h"

#include <unistd.h>

namespace kelvora {

TerminalRestore::TerminalRestore(int fd, const termios& modes, int outputFd, std::string_view leave)
    : savedModes_(modes),
      modesFd_(fd),
      leaveFd_(outputFd),
      leave_(leave),
      hook_(onSignal, this, SignalHook::Scope::EndsStopsAndResizes) {}

void TerminalRestore::noteRawModes(const termios* modes) {
    rawActive_ = 0;
    if (modes == nullptr)
        return;
    rawModes_ = *modes;
    rawActive_ = 1;
}

bool TerminalRestore::takeRedrawRequest() {
    if (!redrawRequested_)
        return false;
    redrawRequested_ = 0;
    return true;
}

void TerminalRestore::onSignal(SignalMoment moment, void* data) {
    TerminalRestore& restore = *static_cast<TerminalRestore*>(data);
    const auto handBack = [&restore] {
        tcsetattr(restore.modesFd_, TCSANOW, &restore.savedModes_);
        // Nothing can be done about a failed write here; the modes are back either way.
        [[maybe_unused]] const ssize_t written =
            write(restore.leaveFd_, restore.leave_.data(), restore.leave_.size());
    };
    switch (moment) {
        case SignalMoment::End:
            handBack();
            break;
        case SignalMoment::Stop:
            // A stop from outside (Ctrl+Z arrives as a key, so only `kill -TSTP` gets here): the
            // shell gets its terminal back while the program is stopped.
            restore.handedBack_ = restore.rawActive_;
            if (restore.handedBack_)
                handBack();
            break;
        case SignalMoment::Continue:
            if (restore.handedBack_) {
                tcsetattr(restore.modesFd_, TCSANOW, &restore.rawModes_);
                // The shell has written over the screen: redraw all of it at the next chance.
                restore.redrawRequested_ = 1;
            }
            restore.handedBack_ = 0;
            break;
        case SignalMoment::Resize:
            restore.redrawRequested_ = 1;
            break;
    }
}

}  // namespace kelvora
