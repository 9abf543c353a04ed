#include "files/file_block.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/os_error.h"

namespace kelvora {

int writeBlock(int fd, std::span<const char> bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t count = retryOnInterrupt([&] {
            return offset == atFilePosition ? ::write(fd, bytes.data(), bytes.size())
                                            : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        });
        if (count < 0)
            return errno;
        if (count == 0)
            return ENOSPC;
        bytes = bytes.subspan(static_cast<std::size_t>(count));
        if (offset != atFilePosition)
            offset += count;
    }
    return 0;
}

int reserveBlock(int fd, off_t offset, std::size_t length) {
    if (retryOnInterrupt([&] {
            return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, static_cast<off_t>(length));
        }) == 0)
        return 0;
    return errno == ENOSPC || errno == EDQUOT ? errno : 0;
}

void startWriteBack(int fd, off_t offset, std::size_t length) {
    ::sync_file_range(fd, offset, static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace kelvora
