/*
 * Wraps two Linux calls for a range of a file, one reserving disk space and one starting
 * write-back.
 */
#include "files/file_block.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/system_io.h"

namespace kelvora {

SystemResult<> reserveBlock(int fd, off_t offset, std::size_t length) {
    const SystemResult<int> reserved = systemCall(
        [&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, static_cast<off_t>(length)); });
    // Other errors count as success, even EINVAL for a zero length.
    if (reserved.error() == ENOSPC || reserved.error() == EDQUOT)
        return reserved.failure();
    return {};
}

void startWriteBack(int fd, off_t offset, std::size_t length) {
    ::sync_file_range(fd, offset, static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace kelvora
