#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sort/sorted_run.h"

namespace kelvora {

/// Where one line lies in a chunk, with its folded key for the fast first comparison.
struct SortKey {
    FoldedKey key;
    std::uint32_t offset;
    std::uint32_t length;
};

/// A block of memory holding input lines at its front and their keys at its back, so that one
/// fixed allocation bounds both however long the lines are.
class LineChunk {
  public:
    /// `reserved` bytes are mapped at first, not touched; the block grows as lines come, up to
    /// `limit` bytes (beyond it only for one line longer than the whole block).
    LineChunk(std::size_t limit, std::size_t reserved);
    ~LineChunk();
    LineChunk(const LineChunk&) = delete;
    LineChunk& operator=(const LineChunk&) = delete;

    /// Reads lines from `fd` until the block is full at its limit or the input ends; true at the
    /// end. A last line without a line feed counts as a line at the end of the input. With more
    /// than one thread a regular file is read, and its lines found, a slice a thread at once.
    bool fill(int fd, unsigned threads = 1);
    bool empty() const { return keyCount_ == 0; }
    /// Sorts the keys in up to `threads` parts at once; each part becomes one sorted run.
    std::vector<std::unique_ptr<SortedRun>> sort(unsigned threads);
    /// Forgets the lines read, keeping an unfinished last line for the next fill.
    void reset();

  private:
    enum class SliceRead { notTaken, read, full };

    SortKey* keys() { return reinterpret_cast<SortKey*>(base_ + capacity_) - keyCount_; }
    std::size_t keysStart() const { return capacity_ - keyCount_ * sizeof(SortKey); }
    void addKey(std::size_t offset, std::size_t length);
    /// Reads as much as the keys of lines as long as those so far leave room for, in slices, one
    /// a thread, and takes their lines. notTaken when that is not worth it or `fd` has no
    /// offset to read at; full when the keys of shorter lines filled the block first, and the
    /// bytes after the last line taken were left to be read again.
    SliceRead readSlices(int fd, unsigned threads);
    void grow();

    char* base_ = nullptr;
    std::size_t limit_ = 0;
    std::size_t capacity_ = 0;
    std::size_t dataEnd_ = 0;
    std::size_t parsedEnd_ = 0;
    std::size_t keyCount_ = 0;
};

}  // namespace kelvora
