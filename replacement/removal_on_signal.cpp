#include "replacement/removal_on_signal.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>

#include "core/system_io.h"

namespace kelvora {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

/// Files watched at the same time: one replacement's temporary file, and a few more to spare.
constexpr int slotCount = 4;

// The handler may only touch these: fixed buffers, their flags and the handlers it stands in
// front of, all set with the signals held.
char watchedPaths[slotCount][PATH_MAX];
volatile sig_atomic_t watching[slotCount] = {};
struct sigaction previousActions[std::size(endingSignals)];

// Touched only with the signals held, never by the handler.
bool claimed[slotCount] = {};
int liveWatchers = 0;

/// Removes the watched files, then hands the signal on to whatever handled it before (the
/// terminal's restore, or the default end): it is delivered again once this handler returns.
extern "C" void removeAndPassOn(int signal) {
    for (int slot = 0; slot < slotCount; ++slot) {
        if (watching[slot])
            ::unlink(watchedPaths[slot]);
        watching[slot] = 0;
    }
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

/// Holds the ending signals while it lives.
class SignalsHeld {
  public:
    SignalsHeld() {
        const sigset_t ending = endingSet();
        pthread_sigmask(SIG_BLOCK, &ending, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

}  // namespace

RemovalOnSignal::RemovalOnSignal() {
    const SignalsHeld held;
    if (liveWatchers++ > 0)
        return;
    struct sigaction action {};
    action.sa_handler = removeAndPassOn;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &action, &previousActions[i]);
}

RemovalOnSignal::~RemovalOnSignal() {
    release();
    const SignalsHeld held;
    if (--liveWatchers > 0)
        return;
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &previousActions[i], nullptr);
}

SystemResult<int> RemovalOnSignal::createWatched(std::string& pattern, mode_t mode) {
    return createWatched(pattern, [mode](const char* path) {
        return systemCall(
            [&] { return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
    });
}

SystemResult<int> RemovalOnSignal::createWatched(std::string& pattern, const Maker& make) {
    if (pattern.size() >= PATH_MAX || !pattern.ends_with(uniquePart))
        return SystemError{pattern.size() >= PATH_MAX ? ENAMETOOLONG : EINVAL};
    release();
    const SignalsHeld held;
    for (int slot = 0; slot < slotCount && slot_ < 0; ++slot) {
        if (!claimed[slot]) {
            claimed[slot] = true;
            slot_ = slot;
        }
    }
    if (slot_ < 0)
        return SystemError{EMFILE};
    char* path = watchedPaths[slot_];
    std::memcpy(path, pattern.c_str(), pattern.size() + 1);
    char* unique = path + pattern.size() - uniquePart.size();
    SystemResult<int> made = SystemError{EEXIST};
    for (int attempt = 0; attempt < 100 && made.error() == EEXIST; ++attempt) {
        fillUnique(unique);
        made = make(path);
    }
    if (made.ok()) {
        pattern = path;
        watching[slot_] = 1;
    } else {
        claimed[slot_] = false;
        slot_ = -1;
    }
    return made;
}

void RemovalOnSignal::release() {
    if (slot_ < 0)
        return;
    const SignalsHeld held;
    watching[slot_] = 0;
    claimed[slot_] = false;
    slot_ = -1;
}

}  // namespace kelvora
