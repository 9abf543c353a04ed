#pragma once

#include <cstddef>

namespace kelvora {

/// Memory for one buffer, mapped from the system and unmapped when it goes. A merge thread's
/// buffers so go back at once when it is done, instead of staying with that thread's allocator
/// arena, where the threads of the next merge would not find them.
class PageBuffer {
  public:
    /// Raises a SortFailure when the memory cannot be had.
    explicit PageBuffer(std::size_t size);
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    /// Makes it `size` bytes long, keeping what it holds; raises a SortFailure when it cannot.
    void resize(std::size_t size);

  private:
    char* data_;
    std::size_t size_;
};

}  // namespace kelvora
