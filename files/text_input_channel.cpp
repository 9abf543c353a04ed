#include "files/text_input_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/os_error.h"

std::unique_ptr<TextInputChannel> TextInputChannel::open(const std::string& path,
                                                         std::string canonicalName) {
    int fd = retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        raiseOsError(FileOperation::OpenTextInput, errno);
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        raiseOsError(FileOperation::OpenTextInput, EISDIR);
    }
    return std::unique_ptr<TextInputChannel>(
        new TextInputChannel(Mode::TextInput, std::move(canonicalName), fd));
}

int TextInputChannel::peek() {
    if (next_ == fill_) {
        if (exhausted_)
            return endOfData;
        ssize_t count =
            retryOnInterrupt([&] { return ::read(fd(), buffer_.data(), buffer_.size()); });
        if (count < 0)
            raiseOsError(FileOperation::Read, errno);
        next_ = 0;
        fill_ = static_cast<std::size_t>(count);
        if (count == 0) {
            exhausted_ = true;
            return endOfData;
        }
    }
    unsigned char byte = buffer_[next_];
    return byte == 26 ? endOfData : byte;
}
