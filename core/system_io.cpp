#include "core/system_io.h"

#include <poll.h>
#include <unistd.h>

namespace kelvora {

int writeAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = retryOnInterrupt([&] {
            return offset == atFilePosition ? ::write(fd, bytes.data(), bytes.size())
                                            : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        });
        if (written < 0 && errno == EAGAIN) {
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
            continue;
        }
        if (written < 0)
            return errno;
        if (written == 0)
            return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        if (offset != atFilePosition)
            offset += written;
    }
    return 0;
}

void writeAllOrGiveUp(int fd, std::string_view bytes) {
    static_cast<void>(writeAll(fd, bytes));
}

long long readRetrying(int fd, char* buffer, std::size_t size, long long offset) {
    const ssize_t count = retryOnInterrupt(
        [&] { return offset < 0 ? ::read(fd, buffer, size) : ::pread(fd, buffer, size, offset); });
    return count >= 0 ? count : -errno;
}

}  // namespace kelvora
