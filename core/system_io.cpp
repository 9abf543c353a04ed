/*
 * Turns raw reads and writes into results that carry a count or an errno, with interrupted calls
 * repeated underneath; only writing goes on until every byte is taken.
 */
#include "core/system_io.h"

#include <poll.h>
#include <unistd.h>

namespace kelvora {

SystemResult<> writeAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = retryOnInterrupt([&] {
            return offset == atFilePosition ? ::write(fd, bytes.data(), bytes.size())
                                            : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        });
        if (written < 0 && errno == EAGAIN) {
            // Retrying at once would spin, so poll() sleeps without a time limit until the
            // descriptor has room or an error, which the next write then reports.
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
            continue;
        }
        if (written < 0)
            return lastSystemError();
        if (written == 0)
            return SystemError{ENOSPC};
        // If 3 of 10 bytes went out at offset 100, 7 remain for offset 103.
        bytes.remove_prefix(static_cast<std::size_t>(written));
        if (offset != atFilePosition)
            offset += written;
    }
    return {};
}

void writeAllOrGiveUp(int fd, std::string_view bytes) {
    static_cast<void>(writeAll(fd, bytes));
}

SystemResult<std::size_t> readRetrying(int fd, char* buffer, std::size_t size, long long offset) {
    const SystemResult<ssize_t> count = systemCall(
        [&] { return offset < 0 ? ::read(fd, buffer, size) : ::pread(fd, buffer, size, offset); });
    if (!count.ok())
        return count.failure();
    return static_cast<std::size_t>(count.value());
}

}  // namespace kelvora
