/*
 * Collects text output in one buffer and writes it to the file when the buffer fills, on flush()
 * and on close(). writeFields() and writeBytes() add bytes and keep position_ up to date;
 * writeOut() sends the buffer on through writePending(), which empties the old file before the
 * first write. Between successful calls fill_ stays below bufferSize, because a buffer that
 * becomes full goes out at once.
 */
#include "files/text_output_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/os_error.h"
#include "core/system_io.h"
#include "files/work_line.h"
#include "protection/own_file.h"

namespace kelvora {

namespace {

void copyBytes(char* to, const char* from, std::size_t count) {
    std::memcpy(to, from, count);
}

}  // namespace

std::unique_ptr<TextOutputChannel> TextOutputChannel::open(const std::string& path,
                                                           ChannelName name, mode_t creationMode) {
    // No O_TRUNC: the old contents go at the first write-out. Never through a symlink, and never
    // into another user's file.
    const SystemResult<int> file =
        openOwnFileForProgram(path, O_WRONLY | O_CREAT, name.given, creationMode);
    if (!file.ok())
        raiseOsError(FileOperation::OpenTextOutput, file.error(), name.given);
    return std::unique_ptr<TextOutputChannel>(new TextOutputChannel(std::move(name), file.value()));
}

TextOutputChannel::TextOutputChannel(ChannelName name, int fd)
    : Channel(Mode::TextOutput, std::move(name), fd),
      buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {}

void TextOutputChannel::writeFields(std::span<const char> field1, std::span<const char> field2,
                                    std::span<const char> field3) {
    // A first pass through emitWorkLine() only adds up sizes, so the fit is known before a byte is
    // copied.
    struct Length {
        std::size_t bytes = 0;
        void text(std::string_view piece) { bytes += piece.size(); }
        void field(std::span<const char> piece) { bytes += piece.size(); }
    } length;
    emitWorkLine(field1, field2, field3, length);
    if (length.bytes <= bufferSize - fill_) {
        // The common case: the whole line fits, so it is copied straight into the buffer.
        struct Direct {
            char* to;
            void text(std::string_view piece) {
                copyBytes(to, piece.data(), piece.size());
                to += piece.size();
            }
            // The target moves on by piece.size(), so copyFieldBytes must give exactly as many
            // bytes as it takes; the measured length rests on that too.
            void field(std::span<const char> piece) {
                copyFieldBytes(to, piece.data(), piece.size());
                to += piece.size();
            }
        } direct{buffer_.get() + fill_};
        emitWorkLine(field1, field2, field3, direct);
        fill_ += length.bytes;
        if (fill_ == bufferSize)
            writeOut();
    } else {
        struct Pieces {
            TextOutputChannel& channel;
            void text(std::string_view piece) {
                channel.put(piece.data(), piece.size(), copyBytes);
            }
            void field(std::span<const char> piece) {
                channel.put(piece.data(), piece.size(), copyFieldBytes);
            }
        } pieces{*this};
        emitWorkLine(field1, field2, field3, pieces);
    }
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

// Splits the bytes wherever the buffer fills: with 3 bytes free and 8 to store, 3 are copied, the
// buffer goes out, and the other 5 start the next one.
template <typename Copy>
void TextOutputChannel::put(const char* bytes, std::size_t count, Copy copy) {
    while (count > 0) {
        std::size_t piece = std::min(count, bufferSize - fill_);
        copy(buffer_.get() + fill_, bytes, piece);
        fill_ += piece;
        bytes += piece;
        count -= piece;
        if (fill_ == bufferSize)
            writeOut();
    }
}

// Counts the bytes from 32 up that follow the last carriage return: "ab", CR, "cd", LF gives 2.
// Without a return, base() is the start of the bytes and the count adds to the old position.
void TextOutputChannel::advancePosition(std::string_view bytes) {
    auto afterLastReturn = std::find(bytes.rbegin(), bytes.rend(), '\r').base();
    if (afterLastReturn != bytes.begin())
        position_ = 0;
    position_ += static_cast<int>(std::count_if(afterLastReturn, bytes.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 32;
    }));
}

SystemResult<> TextOutputChannel::writePending() {
    std::size_t pending = fill_;
    // Reset before the system calls, so a failure does not leave the same bytes to be written
    // again.
    fill_ = 0;
    if (!truncated_) {
        if (const SystemResult<int> emptied = systemCall([&] { return ftruncate(fd(), 0); });
            !emptied.ok())
            return emptied.failure();
        truncated_ = true;
    }
    return writeAll(fd(), std::string_view(buffer_.get(), pending));
}

// Any failure here closes the file: the buffered bytes cannot be kept for a later try.
void TextOutputChannel::writeOut() {
    if (const int error = writePending().error()) {
        drop();
        raiseOsError(FileOperation::Write, error, givenName());
    }
}

void TextOutputChannel::close() {
    // Called even with an empty buffer, so that a file nothing was written to still loses its old
    // contents.
    writeOut();
    // Taken while the descriptor is still open; if fstat() fails, closedAs_ is left as it was.
    if (struct stat status{}; ::fstat(fd(), &status) == 0)
        closedAs_ = status;
    Channel::close();
}

void TextOutputChannel::flush() {
    // With nothing pending the file is left alone, old contents included if nothing has gone out
    // yet.
    if (fill_ > 0)
        writeOut();
}

}  // namespace kelvora
