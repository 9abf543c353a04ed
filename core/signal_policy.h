#pragma once

#include <signal.h>
#include <spawn.h>

#include <vector>

#include "core/system_result.h"

namespace kelvora {

// The process's signals, all in one place: this file and core/signal_hooks.h are the only code of
// the programs that sets what a signal does.
// - A signal ignored when the program started stays ignored, in the program and in the commands
//   it runs, as a shell does: under nohup a hangup ends neither the run nor its SORT. The start is
//   noted by ownSignals(), which each program calls first, or else by the first call here that
//   could change a signal.
// - SIGPIPE and SIGXFSZ are ignored for the whole run (ignoreSignalsForGood), so that the write
//   fails instead: a reader gone away gives EPIPE, a file-size limit shows as a full disk.
// - Every other signal whose default action ends the process (endingSignals) first runs the
//   clean-up hooks the parts have pushed (core/signal_hooks.h: the terminal put back, a hidden
//   new file and the folder's lock file removed), then ends the process by its default action.
//   SIGKILL cannot be caught. SIGTSTP from outside lets the terminal's hook hand the terminal back
//   while stopped; SIGWINCH asks it for a redraw.
// - While a command runs, the program ignores SIGINT and SIGQUIT (BreakSignalsIgnored), as a
//   shell does for its foreground job, and holds SIGWINCH back (RedrawSignalsHeld) but for the
//   wait itself, which so wakes up for a resize however near it comes to the wait.
// - A command starts with no signal blocked and with the signals of commandDefaultSignals at
//   their default action, whatever the program did with them (giveCommandSignals); SIGXFSZ stays
//   ignored, so that a command also meets a file-size limit as a full disk.

/// Notes which signals the process was started with ignored, once, before anything here changes
/// one; later calls do nothing.
void ownSignals();
/// Whether `signal` was ignored when the process started (see ownSignals()).
bool ignoredAtStart(int signal);

/// Ignores SIGPIPE and SIGXFSZ for the rest of the run.
void ignoreSignalsForGood();
/// Ignores SIGPIPE for the rest of the run: a closed reader shows up as a write error.
void ignoreBrokenPipes();

/// Every signal whose default action ends the process ("Term" and "Core" in signal(7)), the
/// real-time signals included: all of them but SIGKILL, which cannot be caught.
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

/// The signals a command starts with at their default action: those the program may ignore or
/// catch, but none that was ignored when it started.
sigset_t commandDefaultSignals();

/// Makes `attributes` start a command with the signals a command gets: no signal blocked, those
/// of commandDefaultSignals() at their default action.
SystemResult<> giveCommandSignals(posix_spawnattr_t& attributes);

}  // namespace kelvora
