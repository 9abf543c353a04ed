#pragma once

#include <termios.h>

#include <string_view>

namespace kelvora {

/// Puts the terminal back on every way out that is not the program's own end: each of the
/// signals of endingSignals() (core/signal_policy.h) restores `modes` on `fd`, writes `leave` to
/// `outputFd` and then ends the process by the same signal. SIGTSTP from outside restores the
/// same way, stops, and takes the terminal back when continued. SIGWINCH only sets a flag.
/// `leave` must stay valid while the handlers are armed (until disarmTerminalRestore()).
void installTerminalSignalHandlers(int fd, const termios& modes, int outputFd,
                                   std::string_view leave);
/// The modes the program has set on the terminal (null while it has handed the terminal back).
void noteTerminalRawModes(const termios* modes);
/// The terminal is back in its own modes: the handlers still end the process but touch nothing.
void disarmTerminalRestore();
/// True once after each change of the terminal's size or continue after a stop: the screen must
/// be drawn anew.
bool takeRedrawRequest();

}  // namespace kelvora
