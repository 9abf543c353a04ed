#include "files/removal_on_signal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>

namespace kelvora {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The handler may only touch these: a fixed buffer, a flag and the handlers it stands in front
// of, all set with the signals held.
char watchedPath[PATH_MAX];
volatile sig_atomic_t watching = 0;
struct sigaction previousActions[std::size(endingSignals)];

/// Removes the watched file, then hands the signal on to whatever handled it before (the
/// terminal's restore, or the default end): it is delivered again once this handler returns.
extern "C" void removeAndPassOn(int signal) {
    if (watching)
        ::unlink(watchedPath);
    watching = 0;
    for (std::size_t i = 0; i < std::size(endingSignals); ++i) {
        if (endingSignals[i] == signal)
            sigaction(signal, &previousActions[i], nullptr);
    }
    ::raise(signal);
}

constexpr std::string_view uniquePart = "XXXXXX";

/// Six random letters or digits, for a name no other file is likely to have.
void fillUnique(char* unique) {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t counter = 0;
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits)
        bits = static_cast<std::uint64_t>(::getpid()) * 2654435761u ^ ++counter * 40503u ^
               static_cast<std::uint64_t>(std::time(nullptr));
    for (std::size_t i = 0; i < uniquePart.size(); ++i) {
        unique[i] = alphabet[bits % alphabet.size()];
        bits /= alphabet.size();
    }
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
    action.sa_handler = removeAndPassOn;
    sigemptyset(&action.sa_mask);
    const sigset_t ending = endingSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &action, &previousActions[i]);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

RemovalOnSignal::~RemovalOnSignal() {
    release();
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &previousActions[i], nullptr);
}

int RemovalOnSignal::createWatched(std::string& pattern) {
    return createWatched(pattern, [](const char* path) {
        return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    });
}

int RemovalOnSignal::createWatched(std::string& pattern, const Maker& make) {
    if (pattern.size() >= sizeof watchedPath || !pattern.ends_with(uniquePart)) {
        errno = pattern.size() >= sizeof watchedPath ? ENAMETOOLONG : EINVAL;
        return -1;
    }
    const sigset_t ending = endingSet();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    std::memcpy(watchedPath, pattern.c_str(), pattern.size() + 1);
    char* unique = watchedPath + pattern.size() - uniquePart.size();
    int result = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fillUnique(unique);
        result = make(watchedPath);
        if (result >= 0 || errno != EEXIST)
            break;
    }
    const int error = errno;
    if (result >= 0) {
        pattern = watchedPath;
        watching = 1;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return result;
}

void RemovalOnSignal::release() {
    watching = 0;
}

}  // namespace kelvora
