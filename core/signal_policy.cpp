/*
 * Records which signals were ignored at process start and builds every later change on that
 * record. The record is a function-local static, filled on first use, so code here that sets a
 * signal to ignored calls ownSignals() beforehand. The two guard classes save what they replace
 * and restore it on destruction, while commandDefaultSignals() consults the record to decide what
 * a spawned command gets.
 */
#include "core/signal_policy.h"

#include <array>

namespace kelvora {

namespace {

/// The signals ignored when the process started: read once, at the first call that needs them.
const sigset_t& ignoredWhenStarted() {
    static const sigset_t ignored = [] {
        sigset_t set;
        sigemptyset(&set);
        // Numbers that sigaction refuses fail the test below and count as not ignored.
        for (int signal = 1; signal <= SIGRTMAX; ++signal) {
            struct sigaction action {};
            if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
                sigaddset(&set, signal);
        }
        return set;
    }();
    return ignored;
}

void ignore(int signal) {
    // Must precede the change: noted afterwards, SIGPIPE would look ignored from the start and
    // commandDefaultSignals() would leave it out.
    ownSignals();
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void ownSignals() {
    ignoredWhenStarted();
}

bool ignoredAtStart(int signal) {
    // sigismember gives -1 for an invalid number, which the comparison turns into false.
    return sigismember(&ignoredWhenStarted(), signal) == 1;
}

void ignoreSignalsForGood() {
    ignore(SIGPIPE);
    ignore(SIGXFSZ);
}

void ignoreBrokenPipes() {
    ignore(SIGPIPE);
}

std::vector<int> endingSignals() {
    // "Term" and "Core" in signal(7), the real-time signals aside.
    constexpr std::array named = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGPOLL, SIGPWR,    SIGSYS};
    std::vector<int> signals(named.begin(), named.end());
    // Added at run time because SIGRTMIN and SIGRTMAX need not be compile-time constants.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

BreakSignalsIgnored::BreakSignalsIgnored() {
    ownSignals();
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &interrupt_);
    sigaction(SIGQUIT, &action, &quit_);
}

BreakSignalsIgnored::~BreakSignalsIgnored() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
}

RedrawSignalsHeld::RedrawSignalsHeld() {
    sigset_t redraw;
    sigemptyset(&redraw);
    sigaddset(&redraw, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &redraw, &previous_);
    // SIGWINCH is let through even if the caller had already blocked it; other blocked signals
    // stay blocked.
    waitMask_ = previous_;
    sigdelset(&waitMask_, SIGWINCH);
}

RedrawSignalsHeld::~RedrawSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

sigset_t commandDefaultSignals() {
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so SIGPIPE must be reset explicitly.
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU}) {
        if (!ignoredAtStart(signal))
            sigaddset(&defaults, signal);
    }
    return defaults;
}

SystemResult<> giveCommandSignals(posix_spawnattr_t& attributes) {
    const sigset_t defaults = commandDefaultSignals();
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    // Each returns its error, 0 when it did its part.
    for (const int error :
         {posix_spawnattr_setsigdefault(&attributes, &defaults),
          posix_spawnattr_setsigmask(&attributes, &noneBlocked),
          posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK)}) {
        // All three calls have run before the loop starts; the first error in list order is
        // returned. Without the flags, posix_spawn would disregard both sets.
        if (error != 0)
            return SystemError{error};
    }
    return {};
}

}  // namespace kelvora
