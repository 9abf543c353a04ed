#include "files/text_output_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include "files/os_error.h"
#include "files/work_line.h"

std::unique_ptr<TextOutputChannel> TextOutputChannel::open(const std::string& path,
                                                           std::string canonicalName) {
    // No O_TRUNC: the old contents go at the first write-out.
    int fd = retryOnInterrupt(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666); });
    if (fd < 0)
        raiseOsError(FileOperation::OpenTextOutput, errno);
    return std::unique_ptr<TextOutputChannel>(
        new TextOutputChannel(Mode::TextOutput, std::move(canonicalName), fd));
}

void TextOutputChannel::writeFields(std::span<const char> field1, std::span<const char> field2,
                                    std::span<const char> field3) {
    writeBytes(workLine(field1, field2, field3));
}

void TextOutputChannel::writeBytes(std::string_view bytes) {
    for (char byte : bytes)
        put(byte);
}

void TextOutputChannel::writeLineEnd() {
    put('\r');
    put('\n');
}

void TextOutputChannel::put(char byte) {
    buffer_[fill_++] = byte;
    if (byte == '\r')
        position_ = 0;
    else if (static_cast<unsigned char>(byte) >= 32)
        ++position_;
    if (fill_ == bufferSize)
        writeOut();
}

// Any failure here closes the file: the buffered bytes cannot be kept for a later try.
void TextOutputChannel::writeOut() {
    std::size_t pending = fill_;
    fill_ = 0;
    auto fail = [this](int error) {
        drop();
        raiseOsError(FileOperation::Write, error);
    };
    if (!truncated_) {
        if (retryOnInterrupt([&] { return ftruncate(fd(), 0); }) != 0)
            fail(errno);
        truncated_ = true;
    }
    std::size_t written = 0;
    while (written < pending) {
        ssize_t count = retryOnInterrupt(
            [&] { return ::write(fd(), buffer_.data() + written, pending - written); });
        if (count < 0)
            fail(errno);
        if (count == 0)
            break;
        written += static_cast<std::size_t>(count);
    }
    if (written < pending) {
        drop();
        raise(ErrorCode::DiskFull);
    }
}

void TextOutputChannel::close() {
    writeOut();
    Channel::close();
}
