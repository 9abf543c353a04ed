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
//   shell does for its foreground job.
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

/// The signals a command starts with at their default action.
sigset_t commandDefaultSignals();

}  // namespace kelvora
