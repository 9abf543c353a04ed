/*
 * Pushes bytes to a descriptor until none are left or a write fails for good, waiting out full
 * pipes.
 */
#include "core/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kelvora {

void writeAllOrGiveUp(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
            continue;
        }
        // Zero counts as refusal too, since retrying it could loop forever.
        if (n <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace kelvora
