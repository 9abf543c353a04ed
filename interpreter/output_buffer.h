#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace kelvora {

/// Collects output lines in one large buffer and writes it out in big blocks.
class OutputBuffer {
  public:
    /// `what` names the output in error messages ("write error" and the like).
    OutputBuffer(int fd, std::size_t capacity, const char* what);

    /// Appends `line` and a line feed.
    void writeLine(std::string_view line);
    /// Writes out what is buffered; raises a CommandError when the write fails.
    void flush();

  private:
    int fd_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    const char* what_;
};

}  // namespace kelvora
