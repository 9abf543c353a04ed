/*
 * Gathers lines in a fixed buffer and writes it out when the next line does not fit.
 */
#include "sort/output_buffer.h"

#include <cstring>
#include <utility>

#include "sort/sort_io.h"

namespace kelvora {

OutputBuffer::OutputBuffer(int fd, std::size_t capacity, const char* what)
    : fd_(fd), capacity_(capacity), buffer_(capacity), what_(what) {}

void OutputBuffer::writeLine(std::string_view line) {
    // The extra byte is the line feed: with a capacity of 16, a line of 15 bytes still fits and
    // one of 16 is written directly.
    if (used_ + line.size() + 1 > capacity_) {
        flush();
        if (line.size() + 1 > capacity_) {
            writeAllOrFail(fd_, line, what_);
            writeAllOrFail(fd_, "\n", what_);
            flushed_ += static_cast<long long>(line.size()) + 1;
            return;
        }
    }
    if (!line.empty())
        std::memcpy(buffer_.data() + used_, line.data(), line.size());
    used_ += line.size();
    buffer_.data()[used_++] = '\n';
}

void OutputBuffer::flush() {
    // Cleared before it is called, so it runs once even if it raises.
    if (ready_)
        std::exchange(ready_, nullptr)();
    writeAllOrFail(fd_, std::string_view(buffer_.data(), used_), what_);
    flushed_ += static_cast<long long>(used_);
    used_ = 0;
}

}  // namespace kelvora
