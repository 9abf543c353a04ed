#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sort/sorted_run.h"

namespace kelvora {

class SpillStripes;

/// Where one piece of a spilled run lies in the spill files.
struct SpillSegment {
    unsigned stripe = 0;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

/// A run spilled in pieces to the stripes of a sort: its positions are byte offsets into the
/// pieces laid end to end. The stripes must outlive it.
class SpillRun : public SortedRun {
  public:
    /// `segments` in order; each holds whole lines, each ended by a line feed.
    SpillRun(const SpillStripes& stripes, std::vector<SpillSegment> segments);

    std::uint64_t size() const override { return size_; }
    std::uint64_t bytes() const override { return size_; }
    bool sample(std::uint64_t position, std::string& line) const override;
    std::uint64_t lowerBound(const Line& line) const override;
    std::unique_ptr<LineSource> lines(std::uint64_t from, std::uint64_t to,
                                      PageBuffer& buffer) const override;

    /// Reads up to `size` bytes at `position`, never past the end of its segment; 0 at the end.
    std::size_t readAt(std::uint64_t position, char* buffer, std::size_t size) const;
    /// Gives the run's disk space back, where the file system can, once it is merged into another.
    void discard() const;
    /// Gives back, in steps of several megabytes, the whole pages of the lines before `position`:
    /// a final merge so frees the spill files' page cache as it goes, and its output takes those
    /// pages up again instead of fresh ones.
    void release(std::uint64_t position) const override;

  private:
    /// Where the first line starting at or after `position` starts, its text in `line`; size_
    /// when no line does.
    std::uint64_t lineFrom(std::uint64_t position, std::string& line) const;

    const SpillStripes& stripes_;
    std::vector<SpillSegment> segments_;
    /// Where each segment starts among the run's positions.
    std::vector<std::uint64_t> starts_;
    std::uint64_t size_ = 0;
    mutable std::mutex releasing_;
    /// Where the lines not yet given back start.
    mutable std::uint64_t released_ = 0;
};

/// Reads back the lines of a spilled run from position `from` to `to` through `buffer`.
class SpillReader : public LineSource {
  public:
    SpillReader(const SpillRun& run, std::uint64_t from, std::uint64_t to, PageBuffer& buffer);
    bool next(Line& line) override;

  private:
    const SpillRun& run_;
    PageBuffer& buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t position_;
    std::uint64_t stop_;
};

}  // namespace kelvora
