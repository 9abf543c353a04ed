/*
 * Turns failed reads and writes of the sort into sort failures, and uses a descriptor's current
 * offset to measure or prefetch the input still unread.
 */
#include "sort/sort_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/system_io.h"
#include "sort/sort_failure.h"

namespace kelvora {

void writeAllOrFail(int fd, std::string_view bytes, const char* what) {
    if (const int error = writeAll(fd, bytes).error())
        raiseSortFailure(what, error, fd);
}

std::size_t readOrFail(int fd, char* buffer, std::size_t size, const char* what, long long offset) {
    const SystemResult<std::size_t> count = readRetrying(fd, buffer, size, offset);
    if (!count.ok())
        raiseSortFailure(what, count.error(), fd);
    return count.value();
}

std::optional<std::uint64_t> bytesLeft(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    // An offset can lie past the end of the file; the negative difference would otherwise become a
    // huge unsigned count.
    if (offset < 0 || offset > status.st_size)
        return 0;
    return static_cast<std::uint64_t>(status.st_size - offset);
}

void readAhead(int fd, std::uint64_t bytes) {
    // Seeking by 0 from the current offset only asks for it. A pipe has none, so the call fails
    // and no hint is given.
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(fd, offset, static_cast<off_t>(bytes), POSIX_FADV_WILLNEED);
}

}  // namespace kelvora
