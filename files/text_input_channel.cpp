#include "files/text_input_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "files/os_error.h"
#include "files/regular_file.h"

namespace kelvora {

std::unique_ptr<TextInputChannel> TextInputChannel::open(const std::string& path,
                                                         std::string canonicalName) {
    int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0)
        raiseOsError(FileOperation::OpenTextInput, errno);
    return std::unique_ptr<TextInputChannel>(
        new TextInputChannel(Mode::TextInput, std::move(canonicalName), fd));
}

bool TextInputChannel::refill() {
    if (exhausted_)
        return false;
    ssize_t count = retryOnInterrupt([&] { return ::read(fd(), buffer_.data(), buffer_.size()); });
    if (count < 0)
        raiseOsError(FileOperation::Read, errno);
    std::span<const unsigned char> bytes(buffer_.data(), static_cast<std::size_t>(count));
    const void* stop = std::memchr(bytes.data(), 26, bytes.size());
    if (stop != nullptr)
        bytes = bytes.first(
            static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - bytes.data()));
    // An empty read ends the file; a 26 ends its data, and the bytes behind it stay unread.
    exhausted_ = count == 0 || stop != nullptr;
    setWindow(bytes);
    return !bytes.empty();
}

}  // namespace kelvora
