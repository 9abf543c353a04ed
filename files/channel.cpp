#include "files/channel.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/os_error.h"

namespace kelvora {

Channel::~Channel() {
    drop();
}

void Channel::close() {
    int handle = fd_;
    fd_ = -1;
    // Retrying close after EINTR could close a handle opened meanwhile: Linux has already
    // released this one.
    if (::close(handle) != 0 && errno != EINTR)
        raiseOsError(FileOperation::Close, errno, name_.given);
}

void Channel::refuseDirectory(int fd, FileOperation operation, const ChannelName& name) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        raiseOsError(operation, EISDIR, name.given);
    }
}

void Channel::drop() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace kelvora
