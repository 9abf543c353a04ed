/*
 * Opens a regular file for reading and hands its bytes on one buffer at a time. refill() reads the
 * next bytes and passes them to setWindow() as a view into buffer_, so a window holds good only
 * until the following read overwrites the buffer. Once exhausted_ is set, refill() returns false
 * without touching the file.
 */
#include "files/text_input_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/os_error.h"
#include "core/system_io.h"
#include "protection/regular_file.h"

namespace kelvora {

std::unique_ptr<TextInputChannel> TextInputChannel::open(const std::string& path,
                                                         ChannelName name) {
    const SystemResult<int> file = openRegularFile(path, O_RDONLY, name.given);
    if (!file.ok())
        raiseOsError(FileOperation::OpenTextInput, file.error(), name.given);
    return std::unique_ptr<TextInputChannel>(new TextInputChannel(std::move(name), file.value()));
}

TextInputChannel::TextInputChannel(ChannelName name, int fd)
    : Channel(Mode::TextInput, std::move(name), fd),
      buffer_(std::make_unique_for_overwrite<unsigned char[]>(bufferSize)) {}

bool TextInputChannel::refill() {
    if (exhausted_)
        return false;
    // A count below bufferSize does not mean the end; only a count of 0 does.
    ssize_t count = retryOnInterrupt([&] { return ::read(fd(), buffer_.get(), bufferSize); });
    if (count < 0)
        raiseOsError(FileOperation::Read, errno, givenName());
    std::span<const unsigned char> bytes(buffer_.get(), static_cast<std::size_t>(count));
    const void* stop = std::memchr(bytes.data(), 26, bytes.size());
    if (stop != nullptr)
        bytes = bytes.first(
            static_cast<std::size_t>(static_cast<const unsigned char*>(stop) - bytes.data()));
    // An empty read ends the file; a 26 ends its data, and the bytes behind it stay unread.
    exhausted_ = count == 0 || stop != nullptr;
    // With "ab", 26, "cd" in the buffer the window is "ab"; a 26 in front leaves it empty, and the
    // result is false.
    setWindow(bytes);
    return !bytes.empty();
}

}  // namespace kelvora
