#include "files/text_output_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/failure.h"
#include "files/os_error.h"
#include "files/regular_file.h"
#include "files/work_line.h"

namespace kelvora {

namespace {

void copyBytes(char* to, const char* from, std::size_t count) {
    std::memcpy(to, from, count);
}

}  // namespace

std::unique_ptr<TextOutputChannel> TextOutputChannel::open(const std::string& path,
                                                           std::string canonicalName) {
    // No O_TRUNC: the old contents go at the first write-out.
    int fd = openRegularFile(path, O_WRONLY | O_CREAT);
    if (fd < 0)
        raiseOsError(FileOperation::OpenTextOutput, errno);
    return std::unique_ptr<TextOutputChannel>(
        new TextOutputChannel(Mode::TextOutput, std::move(canonicalName), fd));
}

void TextOutputChannel::writeFields(std::span<const char> field1, std::span<const char> field2,
                                    std::span<const char> field3) {
    struct Sink {
        TextOutputChannel& channel;
        void text(std::string_view bytes) { channel.put(bytes.data(), bytes.size(), copyBytes); }
        void field(std::span<const char> bytes) {
            channel.put(bytes.data(), bytes.size(), copyFieldBytes);
        }
    } sink{*this};
    emitWorkLine(field1, field2, field3, sink);
    // The line ends with CR LF. Should a write-out fail on the way, the channel is closed and
    // its position never asked again.
    position_ = 0;
}

void TextOutputChannel::writeBytes(std::string_view bytes) {
    put(bytes.data(), bytes.size(), copyBytes);
    advancePosition(bytes);
}

void TextOutputChannel::writeLineEnd() {
    writeBytes("\r\n");
}

template <typename Copy>
void TextOutputChannel::put(const char* bytes, std::size_t count, Copy copy) {
    while (count > 0) {
        std::size_t piece = std::min(count, bufferSize - fill_);
        copy(buffer_.data() + fill_, bytes, piece);
        fill_ += piece;
        bytes += piece;
        count -= piece;
        if (fill_ == bufferSize)
            writeOut();
    }
}

void TextOutputChannel::advancePosition(std::string_view bytes) {
    auto afterLastReturn = std::find(bytes.rbegin(), bytes.rend(), '\r').base();
    if (afterLastReturn != bytes.begin())
        position_ = 0;
    position_ += static_cast<int>(std::count_if(afterLastReturn, bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 32;
    }));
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
        throwFailure(ErrorCode::DiskFull);
    }
}

void TextOutputChannel::close() {
    writeOut();
    Channel::close();
}

}  // namespace kelvora
