#include "terminal/signal_handlers.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "core/signal_policy.h"

namespace kelvora {

namespace {

// What a signal handler needs to put the terminal back. Handlers may only read these and call
// async-signal-safe functions (tcsetattr, write, raise), so they live here as plain data.
termios savedModes{};
int modesFd = -1;
int leaveFd = -1;
const char* leaveBytes = nullptr;
std::size_t leaveLength = 0;
volatile std::sig_atomic_t armed = 0;
volatile std::sig_atomic_t redrawRequested = 0;
// The program's own modes while it has the terminal; a stop hands the terminal back meanwhile.
termios rawModes{};
volatile std::sig_atomic_t rawActive = 0;

void restoreAndRaise(int signal) {
    if (armed) {
        armed = 0;
        tcsetattr(modesFd, TCSANOW, &savedModes);
        // Nothing can be done about a failed write here; the modes are back either way.
        [[maybe_unused]] const ssize_t written = write(leaveFd, leaveBytes, leaveLength);
    }
    // SA_RESETHAND has put back the default action; raised again, the signal ends the process as
    // it would have without us once this handler returns (a fault repeats its instruction).
    raise(signal);
}

void noteResize(int) {
    redrawRequested = 1;
}

// A stop from outside (Ctrl+Z arrives as a key, so only `kill -TSTP` gets here): the shell gets
// its terminal back while the program is stopped, and the program takes it again when continued.
void stopWithTerminalBack(int) {
    const bool hadTerminal = armed && rawActive;
    if (hadTerminal) {
        tcsetattr(modesFd, TCSANOW, &savedModes);
        [[maybe_unused]] const ssize_t written = write(leaveFd, leaveBytes, leaveLength);
    }
    raise(SIGSTOP);
    if (hadTerminal) {
        tcsetattr(modesFd, TCSANOW, &rawModes);
        // The shell has written over the screen: redraw all of it at the next chance.
        redrawRequested = 1;
    }
}

}  // namespace

void installTerminalSignalHandlers(int fd, const termios& modes, int outputFd,
                                   std::string_view leave) {
    savedModes = modes;
    modesFd = fd;
    leaveFd = outputFd;
    leaveBytes = leave.data();
    leaveLength = leave.size();
    armed = 1;

    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = restoreAndRaise;
    action.sa_flags = SA_RESETHAND;
    for (int signal : endingSignals())
        sigaction(signal, &action, nullptr);

    struct sigaction resize {};
    sigemptyset(&resize.sa_mask);
    resize.sa_handler = noteResize;
    // No SA_RESTART: a key wait wakes up and redraws.
    sigaction(SIGWINCH, &resize, nullptr);

    struct sigaction stop {};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = stopWithTerminalBack;
    sigaction(SIGTSTP, &stop, nullptr);
}

void noteTerminalRawModes(const termios* modes) {
    rawActive = 0;
    if (modes == nullptr)
        return;
    rawModes = *modes;
    rawActive = 1;
}

void disarmTerminalRestore() {
    armed = 0;
}

bool takeRedrawRequest() {
    if (!redrawRequested)
        return false;
    redrawRequested = 0;
    return true;
}

}  // namespace kelvora
