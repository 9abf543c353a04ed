#include "files/file_block.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/system_io.h"

namespace kelvora {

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
