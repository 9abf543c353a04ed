#include "interpreter/failure_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string>

#include "core/system_io.h"

namespace kelvora {

int reasonDescriptor(const char* value) {
    if (value == nullptr)
        return -1;
    const char* end = value + std::strlen(value);
    int fd = -1;
    const auto [rest, error] = std::from_chars(value, end, fd);
    if (error != std::errc() || rest != end || fd <= STDERR_FILENO)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode))
        return -1;
    if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return -1;
    return fd;
}

void tellReason(int fd, const CommandReason& reason) {
    // The reason only explains a failure already reported: one that cannot be told is left.
    if (fd >= 0)
        writeAllOrGiveUp(fd, reasonLine(reason));
}

}  // namespace kelvora
