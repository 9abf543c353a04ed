#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "files/disk_path.h"
#include "files/file_name.h"
#include "files/os_error.h"

namespace kelvora {

namespace {

/// Refuses what `status` describes; a directory's refusal carries the system's own reason.
[[noreturn]] void refuseIrregular(const struct stat& status, const std::string& givenName) {
    throwFailure(ErrorCode::PathFileAccessError, S_ISDIR(status.st_mode) ? EISDIR : 0, givenName);
}

}  // namespace

bool isIrregularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

int openRegularFile(const std::string& path, int flags, const std::string& givenName, mode_t mode) {
    // Looked at before the open too: opening a FIFO for writing fails or waits for a reader, and
    // opening a device can act on it.
    struct stat before {};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
        refuseIrregular(before, givenName);
    const int fd = retryOnInterrupt(
        [&] { return ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode); });
    if (fd < 0)
        return fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        refuseIrregular(status, givenName);
    }
    return fd;
}

void requireRegularForCommand(std::string_view name) {
    const Outcome<FileName> checked = examineCommandFileName(name);
    if (!checked)
        return;
    const Outcome<std::string> path = locateOnDisk(*checked);
    if (path && isIrregularFile(*path))
        refuseWithReason(ErrorCode::PathFileAccessError, std::string(name),
                         "is not a regular file");
}

}  // namespace kelvora
