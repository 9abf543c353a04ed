#include "console/byte_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/byte_key.h"
#include "core/system_io.h"

namespace kelvora {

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
    return keyForByte(buffer_[next_++], TypedBytes::AsLines);
}

}  // namespace kelvora
