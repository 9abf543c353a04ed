/*
 * Turns the bytes of a descriptor into keys, one for each successful nextKey(). The decoder is
 * asked first and more is read only when it has no key ready, so one read can serve several calls.
 * The waiting is done by poll(), so a non-blocking descriptor is waited for too.
 */
#include "terminal/terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "core/system_io.h"

namespace kelvora {

TerminalKeyboard::TerminalKeyboard(int fd, KeyDecoder decoder, WakeUp wakeUp, BytesRead bytesRead)
    : fd_(fd),
      decoder_(std::move(decoder)),
      wakeUp_(std::move(wakeUp)),
      bytesRead_(std::move(bytesRead)) {}

TerminalKeyboard::Wait TerminalKeyboard::readMore(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0) {
        if (errno != EINTR)
            return Wait::Gone;
        // A signal (a resize, most likely): redraw, then wait again.
        if (wakeUp_)
            wakeUp_();
        // No bytes came, but this result sends nextKey() round its loop again, where a pending
        // sequence gets its full timeout anew.
        return Wait::Bytes;
    }
    if (ready == 0)
        return Wait::TimedOut;
    std::array<char, 256> bytes;
    const ssize_t n = retryOnInterrupt([&] { return read(fd_, bytes.data(), bytes.size()); });
    if (n < 0 && errno == EAGAIN)
        return Wait::Bytes;
    if (n <= 0)
        return Wait::Gone;
    const std::string_view read(bytes.data(), static_cast<std::size_t>(n));
    if (bytesRead_)
        bytesRead_(read);
    decoder_.feed(read);
    return Wait::Bytes;
}

std::optional<Key> TerminalKeyboard::nextKey() {
    for (;;) {
        if (auto key = decoder_.next())
            return key;
        Wait wait = Wait::Bytes;
        // Only an unfinished sequence limits the wait, to 50 ms; with nothing pending it may last
        // forever.
        if (decoder_.hasPending()) {
            wait = readMore(static_cast<int>(escapeTimeout.count()));
            if (wait == Wait::TimedOut) {
                if (auto key = decoder_.nextAfterTimeout())
                    return key;
            }
        } else {
            if (wakeUp_)
                wakeUp_();
            wait = readMore(-1);
        }
        if (wait == Wait::Gone)
            return std::nullopt;
    }
}

void TerminalKeyboard::discardPending() {
    // Unread input sits in two places, the kernel's queue and the decoder; emptying just one would
    // let old keys through.
    tcflush(fd_, TCIFLUSH);
    decoder_.clear();
}

}  // namespace kelvora
