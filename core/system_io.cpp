#include "core/system_io.h"

#include <unistd.h>

#include <cerrno>

namespace kelvora {

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

long long readRetrying(int fd, char* buffer, std::size_t size, long long offset) {
    for (;;) {
        const ssize_t count =
            offset < 0 ? ::read(fd, buffer, size) : ::pread(fd, buffer, size, offset);
        if (count >= 0)
            return count;
        if (errno != EINTR)
            return -errno;
    }
}

}  // namespace kelvora
