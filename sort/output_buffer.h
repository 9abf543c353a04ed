#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>

#include "sort/page_buffer.h"

namespace kelvora {

/// Collects output lines in one large buffer and writes it out in big blocks.
class OutputBuffer {
  public:
    /// `what` names the output in error messages ("write error" and the like).
    OutputBuffer(int fd, std::size_t capacity, const char* what);

    /// Appends `line` and a line feed.
    void writeLine(std::string_view line);
    /// Writes out what is buffered; raises a SortFailure when the write fails.
    void flush();
    /// Makes the next write out call `ready` first, once: a piece of an ordered output waits there
    /// for its turn, and what it raises ends the write.
    void waitBeforeWriting(std::function<void()> ready) { ready_ = std::move(ready); }
    /// Bytes written out or buffered so far.
    long long total() const { return flushed_ + static_cast<long long>(used_); }

  private:
    int fd_;
    std::size_t capacity_;
    PageBuffer buffer_;
    std::size_t used_ = 0;
    long long flushed_ = 0;
    const char* what_;
    std::function<void()> ready_;
};

}  // namespace kelvora
