#include "console/byte_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "core/system_io.h"

namespace kelvora {

namespace {

Key keyForByte(unsigned char byte) {
    switch (byte) {
        case 10:
        case 13:
            return Key::named(Key::Kind::Enter);
        case 8:
        case 127:
            return Key::named(Key::Kind::Backspace);
        case 9:
            return Key::named(Key::Kind::Tab);
        case 27:
            return Key::named(Key::Kind::Escape);
        default:
            return Key::character(byte);
    }
}

}  // namespace

std::optional<Key> ByteKeyboard::nextKey() {
    while (next_ == end_) {
        const ssize_t count =
            retryOnInterrupt([&] { return ::read(fd_, buffer_.data(), buffer_.size()); });
        if (count > 0) {
            next_ = 0;
            end_ = static_cast<std::size_t>(count);
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Input opened non-blocking has simply nothing yet: wait for it, never take the
            // pause for its end.
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, -1);
        } else {
            return std::nullopt;
        }
    }
    return keyForByte(buffer_[next_++]);
}

}  // namespace kelvora
