/*
 * Keeps one process-wide path and flag that a signal handler reads to unlink an unfinished file
 * before the process dies. The constructor installs the handler, createWatched() arms it,
 * release() disarms it, and the destructor restores the earlier handlers.
 */
#include "interpreter/removal_on_signal.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvora {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler may only touch these: a fixed buffer and a flag, both set with the signals held.
char watchedPath[PATH_MAX];
volatile sig_atomic_t watching = 0;

// The signal is blocked while its handler runs, so the raised one takes its default action on
// return and the process still ends by that signal.
extern "C" void removeAndRaise(int signal) {
    if (watching)
        ::unlink(watchedPath);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

sigset_t endingSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : endingSignals)
        sigaddset(&set, signal);
    return set;
}

}  // namespace

RemovalOnSignal::RemovalOnSignal() {
    struct sigaction action {};
    action.sa_handler = removeAndRaise;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i)
        sigaction(endingSignals[i], &action, &previous_[i]);
}

RemovalOnSignal::~RemovalOnSignal() {
    release();
    for (int i = 0; i < 3; ++i)
        sigaction(endingSignals[i], &previous_[i], nullptr);
}

int RemovalOnSignal::createWatched(std::string& pattern) {
    if (pattern.size() >= sizeof watchedPath) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const sigset_t ending = endingSet();
    sigset_t previous;
    // Held back here, a signal cannot arrive between the file's creation and the flag being set,
    // which would leave the file behind.
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    std::memcpy(watchedPath, pattern.c_str(), pattern.size() + 1);
    const int fd = ::mkostemp(watchedPath, O_CLOEXEC);
    // Saved because the calls that follow may change errno, which the caller reads on failure.
    const int error = errno;
    if (fd >= 0) {
        pattern = watchedPath;
        watching = 1;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return fd;
}

void RemovalOnSignal::release() {
    watching = 0;
}

}  // namespace kelvora
