#include "interpreter/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

#include "interpreter/command_error.h"

namespace kelvora {

void writeAllOrThrow(int fd, std::string_view bytes, const char* what) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            raiseSystemError(what, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void say(int fd, const std::string& message) {
    writeAllOrThrow(fd, message + "\n", "write error");
}

void sayWithFallback(int output, int fallback, const std::string& message) {
    try {
        say(output, message);
    } catch (const CommandError&) {
        say(fallback, message);
    }
}

std::size_t readSome(int fd, char* buffer, std::size_t size, const char* what) {
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            raiseSystemError(what, errno);
    }
}

std::size_t readAt(int fd, char* buffer, std::size_t size, long long offset, const char* what) {
    for (;;) {
        const ssize_t count = ::pread(fd, buffer, size, offset);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            raiseSystemError(what, errno);
    }
}

}  // namespace kelvora
