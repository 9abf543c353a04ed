/*
 * Sorts the lines of one descriptor into another within a memory budget. sortLines() fills a chunk
 * and sorts it into parts. Input that fits in one chunk is merged straight to the output;
 * otherwise each sorted chunk is spilled to a temporary file as a run, and mergeRuns() merges the
 * runs, in several passes when there are too many for one. A Plan made once from the options sets
 * the buffer sizes and the fan-in, so the stages share one budget.
 */
#include "interpreter/sort_filter.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <vector>

#include "interpreter/line_chunk.h"
#include "interpreter/line_merge.h"
#include "interpreter/output_buffer.h"
#include "interpreter/spill_file.h"

namespace kelvora {

namespace {

// At this floor the fan-in is 16384 / 8192 = 2, the least with which a merge pass still lowers the
// number of runs.
constexpr std::size_t smallestBudget = std::size_t{16} << 10;
constexpr std::size_t smallestBuffer = 4096;
constexpr std::size_t largestBuffer = std::size_t{4} << 20;
constexpr std::size_t largestFanIn = 64;

// Counts the CPUs this process may run on, not those of the machine, and gives 1 when the mask
// cannot be read.
unsigned usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return 1;
}

/// How the budget is shared out: most for the lines being sorted, the rest for output.
struct Plan {
    // A budget of 1 MiB gives an output buffer of 64 KiB, a chunk of 896 KiB and a fan-in of 128,
    // cut to 64.
    explicit Plan(const SortOptions& options)
        : budget(std::max(options.memoryBudget, smallestBudget)),
          outputBuffer(std::clamp(budget / 16, smallestBuffer, largestBuffer)),
          chunk(budget - budget / 8),
          fanIn(std::clamp<std::size_t>(budget / (2 * smallestBuffer), 2, largestFanIn)) {}

    // Shares the chunk's memory among the runs of one pass: 896 KiB over 64 runs is 14 KiB each.
    // `runs` must not be 0; sortLines() calls mergeRuns() with at least one.
    std::size_t readBuffer(std::size_t runs) const {
        return std::max(smallestBuffer, std::min(largestBuffer, chunk / runs));
    }

    // Must stay the first member: the others are computed from it, and members are initialised in
    // the order they are declared.
    std::size_t budget;
    std::size_t outputBuffer;
    std::size_t chunk;
    std::size_t fanIn;
};

void writeMerged(const std::vector<LineSource*>& sources, int fd, const Plan& plan,
                 const char* what) {
    OutputBuffer output(fd, plan.outputBuffer, what);
    mergeLines(sources, output);
    output.flush();
}

// The pointers are borrowed, so `sources` must outlive the merge that uses them.
std::vector<LineSource*> pointers(const std::vector<std::unique_ptr<LineSource>>& sources) {
    std::vector<LineSource*> result;
    for (const auto& source : sources)
        result.push_back(source.get());
    return result;
}

// The file is not rewound, since SpillReader reads by an offset of its own that begins at 0.
FileDescriptor spill(const std::vector<LineSource*>& sources, const SortOptions& options,
                     const Plan& plan) {
    FileDescriptor file = createSpillFile(options.temporaryDirectory);
    writeMerged(sources, file.get(), plan, "temporary file write error");
    return file;
}

/// Merges runs until the rest can be merged in one pass, then writes that pass to `output`.
void mergeRuns(std::vector<FileDescriptor> runs, int output, const SortOptions& options,
               const Plan& plan) {
    // Each pass turns the first fanIn runs into one at the back, so runs not yet merged come
    // before merged ones. With a fan-in of 64, 100 runs become 37, which the last pass takes at
    // once.
    while (runs.size() > plan.fanIn) {
        std::vector<std::unique_ptr<LineSource>> readers;
        for (std::size_t i = 0; i < plan.fanIn; ++i)
            readers.push_back(
                std::make_unique<SpillReader>(std::move(runs[i]), plan.readBuffer(plan.fanIn)));
        runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(plan.fanIn));
        runs.push_back(spill(pointers(readers), options, plan));
    }
    std::vector<std::unique_ptr<LineSource>> readers;
    const std::size_t bufferSize = plan.readBuffer(runs.size());
    for (FileDescriptor& run : runs)
        readers.push_back(std::make_unique<SpillReader>(std::move(run), bufferSize));
    writeMerged(pointers(readers), output, plan, "write error");
}

}  // namespace

std::optional<std::size_t> parseMemoryBudget(std::string_view text) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest == text.data())
        return std::nullopt;
    std::size_t shift = 0;
    if (rest != end) {
        // Only one letter may follow the digits: "64K" is 65536, "64KB" is refused.
        if (rest + 1 != end)
            return std::nullopt;
        switch (*rest) {
            case 'K':
            case 'k':
                shift = 10;
                break;
            case 'M':
            case 'm':
                shift = 20;
                break;
            case 'G':
            case 'g':
                shift = 30;
                break;
            default:
                return std::nullopt;
        }
    }
    // Tested before the shift, which would silently drop the high bits.
    if (value > (~std::size_t{0} >> shift))
        return std::nullopt;
    return value << shift;
}

SortOptions sortOptionsFromEnvironment() {
    SortOptions options;
    options.threads = usableCores();
    if (const char* memory = std::getenv("KELVORA_SORT_MEMORY")) {
        // A value that does not parse leaves the default budget in place.
        if (auto budget = parseMemoryBudget(memory))
            options.memoryBudget = *budget;
    }
    if (const char* directory = std::getenv("TMPDIR"); directory && *directory)
        options.temporaryDirectory = directory;
    return options;
}

void sortLines(int input, int output, const SortOptions& options) {
    const Plan plan(options);
    auto chunk = std::make_unique<LineChunk>(plan.chunk);
    std::vector<FileDescriptor> runs;
    for (;;) {
        const bool atEnd = chunk->fill(input);
        const auto parts = chunk->sort(options.threads);
        if (atEnd && runs.empty()) {
            writeMerged(pointers(parts), output, plan, "write error");
            return;
        }
        // The end may be found only by a fill that brings no more lines; that must not add an
        // empty run.
        if (!chunk->empty())
            runs.push_back(spill(pointers(parts), options, plan));
        if (atEnd)
            break;
        chunk->reset();
    }
    // The read buffers of the merge are sized from the chunk's share, so keeping the chunk would
    // nearly double the memory in use.
    chunk.reset();
    mergeRuns(std::move(runs), output, options, plan);
}

}  // namespace kelvora
