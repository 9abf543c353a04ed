#include "files/channel.h"

#include <unistd.h>

#include <cerrno>

#include "core/os_error.h"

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

void Channel::closeQuietly() {
    static_cast<void>(writePending());
    drop();
}

void Channel::drop() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

}  // namespace kelvora
