#include "terminal/terminal_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "terminal/terminal_display.h"

namespace kelvora {

TerminalKeyboard::TerminalKeyboard(TerminalDisplay& display, KeyDecoder decoder)
    : display_(display), decoder_(std::move(decoder)) {}

bool TerminalKeyboard::readMore(int timeoutMs) {
    pollfd p{display_.inputFd(), POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0) {
        if (errno != EINTR) {
            ended_ = true;
            return false;
        }
        // A signal (a resize, most likely): redraw, then wait again.
        display_.drawPending();
        return true;
    }
    if (ready == 0)
        return false;
    std::array<char, 256> bytes;
    const ssize_t n = read(p.fd, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    decoder_.feed({bytes.data(), static_cast<std::size_t>(n)});
    return true;
}

std::optional<Key> TerminalKeyboard::nextKey() {
    while (!ended_) {
        if (auto key = decoder_.next())
            return *key;
        if (decoder_.hasPending()) {
            if (!readMore(static_cast<int>(escapeTimeout.count()))) {
                if (auto key = decoder_.nextAfterTimeout())
                    return *key;
            }
            continue;
        }
        display_.drawPending();
        readMore(-1);
    }
    return std::nullopt;
}

void TerminalKeyboard::discardPending() {
    tcflush(display_.inputFd(), TCIFLUSH);
    decoder_.clear();
}

}  // namespace kelvora
