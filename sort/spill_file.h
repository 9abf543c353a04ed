#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/file_handle.h"
#include "sort/parallel_merge.h"
#include "sort/spill_run.h"

namespace kelvora {

/// Creates a temporary file in `directory` that has no name: it vanishes with its descriptor,
/// whatever ends the process. Raises a SortFailure when it cannot be made.
FileHandle createSpillFile(const std::string& directory);

/// The spill files of one sort, one for each merge thread, shared by all its runs: writes to one
/// file take turns in the kernel, writes to different files do not. The pieces a merge writes
/// here make up the next run taken.
class SpillStripes : public PieceOutput {
  public:
    /// Creates `count` spill files in `directory`, enough for merges of up to `count` threads;
    /// raises a SortFailure when one cannot be made.
    SpillStripes(const std::string& directory, unsigned count);
    /// Empties the files side by side before they close: giving back the space of large spill
    /// files one after another, as the last close does, would hold up the end of the sort.
    ~SpillStripes() override;
    SpillStripes(const SpillStripes&) = delete;
    SpillStripes& operator=(const SpillStripes&) = delete;

    int descriptor(unsigned slot) const override { return files_[slot].get(); }
    bool ordered() const override { return false; }
    void written(std::size_t piece, unsigned slot, std::uint64_t bytes) override;

    /// The run made of the pieces written since the last one was taken.
    std::unique_ptr<SpillRun> takeRun();

  private:
    std::vector<FileHandle> files_;
    /// How much each file holds; only the thread that writes a file changes its entry.
    std::vector<std::uint64_t> ends_;
    std::mutex mutex_;
    std::vector<SpillSegment> pieces_;
};

}  // namespace kelvora
