#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sort/line_source.h"

namespace kelvora {

class PageBuffer;

/// A sorted run of lines that can be cut between any two lines. Positions are the run's own
/// units (a line's index, a byte offset): 0 is the start, size() the end. Every call may be made
/// from several threads at once.
class SortedRun {
  public:
    virtual ~SortedRun() = default;
    virtual std::uint64_t size() const = 0;
    /// The bytes its lines take, each with a line feed.
    virtual std::uint64_t bytes() const = 0;
    /// Copies into `line` the first line starting at or after `position`; false when none does.
    virtual bool sample(std::uint64_t position, std::string& line) const = 0;
    /// Where the first line that is not before `line` starts; size() when there is none.
    virtual std::uint64_t lowerBound(const Line& line) const = 0;
    /// The lines from `from` to `to`, both positions lowerBound gave or the ends. A run that
    /// reads them from a file reads through `buffer`, growing it only for a line longer than it.
    virtual std::unique_ptr<LineSource> lines(std::uint64_t from, std::uint64_t to,
                                              PageBuffer& buffer) const = 0;
    /// The lines before `position` are merged and no longer read; a run in a file gives back the
    /// memory and disk space they take. A position before one already given changes nothing.
    virtual void release(std::uint64_t position) const { static_cast<void>(position); }
};

/// The runs of `owned`, as a merge takes them.
template <typename Run>
std::vector<const SortedRun*> runPointers(const std::vector<std::unique_ptr<Run>>& owned) {
    std::vector<const SortedRun*> result;
    result.reserve(owned.size());
    for (const auto& run : owned)
        result.push_back(run.get());
    return result;
}

}  // namespace kelvora
