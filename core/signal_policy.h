#pragma once

#include <signal.h>

#include <vector>

namespace kelvora {

// The program's signals, all in one place:
// - SIGPIPE and SIGXFSZ are ignored for the whole run (ignoreSignalsForGood), so that the write
//   fails instead: a reader gone away gives EPIPE, a file-size limit shows as a full disk.
// - Every other signal whose default action ends the process (endingSignals) first puts the
//   terminal back while the program has it (terminal/signal_handlers.h installs that), then
//   ends the process as it would have. SIGKILL cannot be caught. SIGTSTP from outside hands the
//   terminal back while stopped; SIGWINCH asks for a redraw.
// - While a command runs, the program ignores SIGINT and SIGQUIT (BreakSignalsIgnored), as a
//   shell does for its foreground job, and holds SIGWINCH back (RedrawSignalsHeld) but for the
//   wait itself, which so wakes up for a resize however near it comes to the wait.
// - A command starts with no signal blocked and with the signals of commandDefaultSignals at
//   their default action, whatever the program did with them; SIGXFSZ stays ignored, so that a
//   command also meets a file-size limit as a full disk.

/// Ignores SIGPIPE and SIGXFSZ for the rest of the run.
void ignoreSignalsForGood();

/// Every signal whose default action ends the process and that the program catches: all of
/// them but SIGKILL and the two it ignores, the real-time signals included.
std::vector<int> endingSignals();

/// While it lives, SIGINT and SIGQUIT are ignored; their actions before are put back after.
class BreakSignalsIgnored {
  public:
    BreakSignalsIgnored();
    ~BreakSignalsIgnored();
    BreakSignalsIgnored(const BreakSignalsIgnored&) = delete;
    BreakSignalsIgnored& operator=(const BreakSignalsIgnored&) = delete;

  private:
    struct sigaction interrupt_ {};
    struct sigaction quit_ {};
};

/// While it lives, the signals that ask for a redraw (SIGWINCH) are blocked, so that a wait can
/// take them together with what it waits for: waiting with waitMask() (ppoll), it is interrupted
/// by one that came before the wait began as well as by one that comes during it. The mask before
/// is put back after.
class RedrawSignalsHeld {
  public:
    RedrawSignalsHeld();
    ~RedrawSignalsHeld();
    RedrawSignalsHeld(const RedrawSignalsHeld&) = delete;
    RedrawSignalsHeld& operator=(const RedrawSignalsHeld&) = delete;

    /// The mask to wait with: the one before, the redraw signals let through.
    const sigset_t& waitMask() const { return waitMask_; }

  private:
    sigset_t previous_;
    sigset_t waitMask_;
};

/// The signals a command starts with at their default action.
sigset_t commandDefaultSignals();

}  // namespace kelvora
