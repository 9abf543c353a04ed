/*
 * Makes a file under a random name and has a signal hook unlink it if the process is ended. The
 * mode overload only supplies an opening function; the Maker overload does the retries and
 * installs the hook. Releasing drops the hook and leaves the file alone.
 */
#include "replacement/removal_on_signal.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <utility>

#include "core/system_io.h"

namespace kelvora {

namespace {

constexpr std::string_view uniquePart = "XXXXXX";

/// Six random letters or digits, for a name no other file is likely to have.
void fillUnique(char* unique) {
    static constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t counter = 0;
    std::uint64_t bits = 0;
    // GRND_NONBLOCK fails rather than waits for entropy. In the fallback the counter makes retries
    // within one second differ.
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits)
        bits = static_cast<std::uint64_t>(::getpid()) * 2654435761u ^ ++counter * 40503u ^
               static_cast<std::uint64_t>(std::time(nullptr));
    for (std::size_t i = 0; i < uniquePart.size(); ++i) {
        // Six base-62 digits need about 5.7e10 values, well within 64 bits.
        unique[i] = alphabet[bits % alphabet.size()];
        bits /= alphabet.size();
    }
}

}  // namespace

SystemResult<int> RemovalOnSignal::createWatched(std::string& pattern, mode_t mode) {
    return createWatched(pattern, [mode](const char* path) {
        return systemCall(
            [&] { return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode); });
    });
}

SystemResult<int> RemovalOnSignal::createWatched(std::string& pattern, const Maker& make) {
    if (!pattern.ends_with(uniquePart))
        return SystemError{EINVAL};
    // The old hook reads path_, so it must go before path_ changes.
    release();
    std::string path = pattern;
    char* unique = path.data() + path.size() - uniquePart.size();
    // No signal between the making of the file and the hook that removes it.
    const HookSignalsHeld held;
    // Starting from EEXIST enters the loop; another error ends it at once, and 100 taken names
    // return EEXIST.
    SystemResult<int> made = SystemError{EEXIST};
    for (int attempt = 0; attempt < 100 && made.error() == EEXIST; ++attempt) {
        fillUnique(unique);
        made = make(path.c_str());
    }
    if (made.ok()) {
        // Set before the hook exists, as the hook reads it. On failure the caller's pattern stays
        // unchanged.
        path_ = std::move(path);
        hook_.emplace(removeOnSignal, this);
        pattern = path_;
    }
    return made;
}

void RemovalOnSignal::release() {
    hook_.reset();
}

void RemovalOnSignal::removeOnSignal(SignalMoment, void* data) {
    ::unlink(static_cast<const RemovalOnSignal*>(data)->path_.c_str());
}

}  // namespace kelvora
