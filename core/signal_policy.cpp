#include "core/signal_policy.h"

#include <array>

namespace kelvora {

namespace {

void ignore(int signal) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void ignoreSignalsForGood() {
    ignore(SIGPIPE);
    ignore(SIGXFSZ);
}

std::vector<int> endingSignals() {
    // "Term" and "Core" in signal(7), the real-time signals aside.
    constexpr std::array named = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS};
    std::vector<int> signals(named.begin(), named.end());
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        signals.push_back(signal);
    return signals;
}

BreakSignalsIgnored::BreakSignalsIgnored() {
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
    waitMask_ = previous_;
    sigdelset(&waitMask_, SIGWINCH);
}

RedrawSignalsHeld::~RedrawSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

sigset_t commandDefaultSignals() {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU})
        sigaddset(&defaults, signal);
    return defaults;
}

}  // namespace kelvora
