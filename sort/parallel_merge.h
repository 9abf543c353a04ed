#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "sort/sorted_run.h"

namespace kelvora {

/// How a merge may use threads and memory.
struct MergeShape {
    unsigned threads = 1;
    /// Each thread's output buffer.
    std::size_t outputBuffer = 4096;
    /// Each thread's read buffer for each run.
    std::size_t readBuffer = 4096;
    /// The output bytes one piece aims at; the pieces are what the threads share out.
    std::uint64_t pieceBytes = std::numeric_limits<std::uint64_t>::max();
    /// Memory for the splitter lines and the cut positions, which bounds the number of pieces.
    std::size_t scratchBytes = 0;
    /// The runs are read this once: as the pieces of an ordered output are written, each run
    /// gives back what they took from it.
    bool releaseMerged = false;
};

/// Where the pieces of a merge go. Each merge thread writes its pieces through its own descriptor.
class PieceOutput {
  public:
    virtual ~PieceOutput() = default;
    /// The descriptor merge thread `slot` (below the merge's threads) writes to.
    virtual int descriptor(unsigned slot) const = 0;
    /// True when the pieces must follow one another in order on one descriptor.
    virtual bool ordered() const = 0;
    /// Merge thread `slot` has written all `bytes` bytes of `piece`.
    virtual void written(std::size_t piece, unsigned slot, std::uint64_t bytes) = 0;
};

/// The pieces in order on one descriptor.
class OrderedOutput : public PieceOutput {
  public:
    explicit OrderedOutput(int fd) : fd_(fd) {}
    int descriptor(unsigned) const override { return fd_; }
    bool ordered() const override { return true; }
    void written(std::size_t, unsigned, std::uint64_t) override {}

  private:
    int fd_;
};

/// The most pieces a merge of `runs` runs can be cut into with `scratchBytes` of memory.
std::size_t mostPieces(std::size_t runs, std::size_t scratchBytes);

/// Writes the lines of all `runs` to `output` as one sorted sequence, raising a SortFailure
/// naming `what` when a write fails. The runs are cut at the same splitter lines into pieces,
/// and each piece is merged by one of the threads into its own buffer.
void mergeInParallel(const std::vector<const SortedRun*>& runs, PieceOutput& output,
                     const char* what, const MergeShape& shape);

}  // namespace kelvora
