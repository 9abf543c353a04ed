#pragma once

#include <termios.h>

#include <csignal>
#include <string_view>

#include "core/signal_hooks.h"

namespace kelvora {

/// Puts the terminal back on every way out that is not the program's own end, through a hook of
/// the signal chain (core/signal_hooks.h) that lives as long as this object: a signal that ends
/// the process restores `modes` on `fd` and writes `leave` to `outputFd` first. SIGTSTP from
/// outside restores the same way while the program has the terminal in its own modes, and those
/// modes are taken again when it continues. A resize or that continue asks for a redraw.
/// `leave` must stay valid while this lives.
class TerminalRestore {
  public:
    TerminalRestore(int fd, const termios& modes, int outputFd, std::string_view leave);
    TerminalRestore(const TerminalRestore&) = delete;
    TerminalRestore& operator=(const TerminalRestore&) = delete;

    /// The modes the program has set on the terminal (null while it has handed the terminal back).
    void noteRawModes(const termios* modes);
    /// True once after each change of the terminal's size or continue after a stop: the screen
    /// must be drawn anew.
    bool takeRedrawRequest();

  private:
    static void onSignal(SignalMoment moment, void* data);

    // What the hook reads: plain data, set before the hook is pushed or as sig_atomic_t flags.
    const termios savedModes_;
    const int modesFd_;
    const int leaveFd_;
    const std::string_view leave_;
    termios rawModes_{};
    volatile std::sig_atomic_t rawActive_ = 0;
    volatile std::sig_atomic_t handedBack_ = 0;
    volatile std::sig_atomic_t redrawRequested_ = 0;
    SignalHook hook_;
};

}  // namespace kelvora
