#pragma once

#include <signal.h>

#include <atomic>

namespace kelvora {

/// Why the hooks are run.
enum class SignalMoment {
    End,       ///< a signal is about to end the process (endingSignals(), core/signal_policy.h)
    Stop,      ///< SIGTSTP from outside: the process is about to stop
    Continue,  ///< it goes on after that stop
    Resize,    ///< SIGWINCH: the terminal changed its size
};

/// One clean-up in the chain the signal handlers run: while the object lives, `run(moment, data)`
/// is called from a handler, so it may only do async-signal-safe work (set a flag, unlink a path,
/// write bytes, tcsetattr). Hooks are pushed onto the chain and run newest first; one leaves it
/// when its object goes, and after that no handler runs it any more (the destructor waits for a
/// handler still running in another thread).
///
/// Calling sequence, for a part that makes something a signal must not leave behind:
///   HookSignalsHeld held;          // no signal between the making and the push
///   make the file, the mode, ...
///   hook.emplace(removeIt, &what); // a std::optional<SignalHook>
/// and reset the hook once the thing is gone or no longer the part's to clean up.
///
/// The first hook makes the handlers of every ending signal that is not ignored; an ending
/// signal then runs the End hooks once, however many come, and is raised again at its default
/// action, which ends the process as it would have without them. The first hook of
/// Scope::EndsStopsAndResizes makes those of SIGTSTP (the hooks run with Stop, the process stops,
/// they run with Continue) and of SIGWINCH (Resize). A signal ignored then (at the start, or for
/// good) is left ignored. The handlers stay for the rest of the process: with no hook they do what
/// the default would.
class SignalHook {
  public:
    using Function = void (*)(SignalMoment moment, void* data);
    /// The moments a hook is run for.
    enum class Scope { Ends, EndsStopsAndResizes };

    SignalHook(Function run, void* data, Scope scope = Scope::Ends);
    ~SignalHook();
    SignalHook(const SignalHook&) = delete;
    SignalHook& operator=(const SignalHook&) = delete;

  private:
    friend struct SignalChain;

    Function run_;
    void* data_;
    Scope scope_;
    /// The hook pushed before this one.
    std::atomic<SignalHook*> next_{nullptr};
};

/// While it lives, the signals the hooks run for are held back in the calling thread and arrive
/// once it goes; the mask before is put back.
class HookSignalsHeld {
  public:
    HookSignalsHeld();
    ~HookSignalsHeld();
    HookSignalsHeld(const HookSignalsHeld&) = delete;
    HookSignalsHeld& operator=(const HookSignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace kelvora
