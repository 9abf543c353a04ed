#include "core/signal_hooks.h"

#include <sched.h>

#include <cerrno>
#include <mutex>

#include "core/signal_policy.h"

namespace kelvora {

namespace {

/// The signals a hook may run for: held while the chain changes, and while a handler runs.
const sigset_t& hookSignals() {
    static const sigset_t set = [] {
        sigset_t signals;
        sigemptyset(&signals);
        for (int signal : endingSignals())
            sigaddset(&signals, signal);
        sigaddset(&signals, SIGTSTP);
        sigaddset(&signals, SIGWINCH);
        return signals;
    }();
    return set;
}

bool ignoredNow(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = hookSignals();
    // No SA_RESTART: a key wait that a resize or a continue interrupts wakes up and redraws.
    sigaction(signal, &action, nullptr);
}

}  // namespace

// The chain as the handlers see it. It changes only with the hook signals held in the changing
// thread and `writing` locked; handlers, in whatever thread the signal came to, only read it and
// count themselves in `running`, so that a hook is unlinked only once no handler can be at it.
struct SignalChain {
    static inline std::atomic<SignalHook*> newest{nullptr};
    static inline std::atomic<int> running{0};
    /// An ending signal has come: the End hooks run once, for the first.
    static inline std::atomic<bool> ending{false};
    static inline std::atomic<bool> ended{false};
    static inline std::mutex writing;
    static inline bool endsHandled = false;
    static inline bool stopsHandled = false;

    static_assert(std::atomic<SignalHook*>::is_always_lock_free);
    static_assert(std::atomic<int>::is_always_lock_free);
    static_assert(std::atomic<bool>::is_always_lock_free);

    static void run(SignalMoment moment) {
        const bool everyMoment = moment == SignalMoment::End;
        for (SignalHook* hook = newest.load(); hook != nullptr; hook = hook->next_.load()) {
            if (everyMoment || hook->scope_ == SignalHook::Scope::EndsStopsAndResizes)
                hook->run_(moment, hook->data_);
        }
    }

    static void end(int signal) {
        ++running;
        if (!ending.exchange(true)) {
            run(SignalMoment::End);
            ended = true;
        } else {
            // Another thread is running the hooks for an earlier signal: the process ends once
            // they are done, by whichever signal is first.
            while (!ended)
                sched_yield();
        }
        --running;
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        // Held while this handler runs, so delivered, with its default action, once it returns.
        raise(signal);
    }

    static void stop(int) {
        const int error = errno;
        ++running;
        run(SignalMoment::Stop);
        raise(SIGSTOP);
        run(SignalMoment::Continue);
        --running;
        errno = error;
    }

    static void resize(int) {
        const int error = errno;
        ++running;
        run(SignalMoment::Resize);
        --running;
        errno = error;
    }

    /// The handlers a hook of `scope` needs, made once.
    static void handleFor(SignalHook::Scope scope) {
        if (!endsHandled) {
            for (int signal : endingSignals()) {
                if (!ignoredNow(signal))
                    handle(signal, end);
            }
            endsHandled = true;
        }
        if (scope == SignalHook::Scope::EndsStopsAndResizes && !stopsHandled) {
            for (int signal : {SIGTSTP, SIGWINCH}) {
                if (!ignoredNow(signal))
                    handle(signal, signal == SIGTSTP ? stop : resize);
            }
            stopsHandled = true;
        }
    }
};

SignalHook::SignalHook(Function run, void* data, Scope scope)
    : run_(run), data_(data), scope_(scope) {
    ownSignals();
    const HookSignalsHeld held;
    const std::lock_guard lock(SignalChain::writing);
    SignalChain::handleFor(scope);
    next_ = SignalChain::newest.load();
    SignalChain::newest = this;
}

SignalHook::~SignalHook() {
    const HookSignalsHeld held;
    const std::lock_guard lock(SignalChain::writing);
    std::atomic<SignalHook*>* link = &SignalChain::newest;
    while (link->load() != this)
        link = &link->load()->next_;
    *link = next_.load();
    while (SignalChain::running != 0)
        sched_yield();
}

HookSignalsHeld::HookSignalsHeld() {
    pthread_sigmask(SIG_BLOCK, &hookSignals(), &previous_);
}

HookSignalsHeld::~HookSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace kelvora
