/*
 * Gathers lines in a fixed block and writes it to a descriptor when the next line would not fit,
 * so the last lines go out only when the caller calls flush().
 */
#include "interpreter/output_buffer.h"

#include <cstring>

#include "interpreter/file_descriptor.h"

namespace kelvora {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity, const char* what)
    : fd_(fd), capacity_(capacity), buffer_(new char[capacity]), what_(what) {}

void OutputBuffer::writeLine(std::string_view line) {
    if (used_ + line.size() + 1 > capacity_) {
        flush();
        // With capacity 8, a line of 8 characters needs 9 bytes and bypasses the buffer, after the
        // flush to keep order.
        if (line.size() + 1 > capacity_) {
            writeAllOrThrow(fd_, line, what_);
            writeAllOrThrow(fd_, "\n", what_);
            return;
        }
    }
    if (!line.empty())
        std::memcpy(buffer_.get() + used_, line.data(), line.size());
    used_ += line.size();
    buffer_[used_++] = '\n';
}

void OutputBuffer::flush() {
    writeAllOrThrow(fd_, std::string_view(buffer_.get(), used_), what_);
    used_ = 0;
}

}  // namespace kelvora
