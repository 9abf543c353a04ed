#include "sort/sort_filter.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "sort/line_chunk.h"
#include "sort/memory_room.h"
#include "sort/parallel_merge.h"
#include "sort/sort_failure.h"
#include "sort/sort_io.h"
#include "sort/sort_resources.h"
#include "sort/spill_file.h"

namespace kelvora {

namespace {

constexpr std::size_t smallestBudget = std::size_t{16} << 10;
constexpr std::size_t smallestBuffer = 4096;
constexpr std::size_t largestBuffer = std::size_t{4} << 20;
constexpr std::size_t largestOutputBuffer = std::size_t{16} << 20;
constexpr std::size_t largestFanIn = 64;
// Less work than this for each thread is not worth starting one.
constexpr std::size_t smallestShareOfWork = std::size_t{1} << 20;

unsigned usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    return 1;
}

/// How the budget is shared out. While a chunk of lines is in memory it takes seven eighths; the
/// merge threads' output buffers share a sixteenth and the splitters of their pieces the last.
/// Once all the input is in spill files the chunk's share goes to the threads' buffers.
struct Plan {
    explicit Plan(const SortResources& resources)
        : budget(std::max(resources.budget, smallestBudget)),
          threads(std::max(resources.threads, 1U)),
          chunk(budget - budget / 8),
          fanIn(std::clamp<std::size_t>(budget / (2 * smallestBuffer), 2, largestFanIn)) {}

    /// What the chunk maps at first: room for all of an input of known size with a key for every
    /// line of 64 bytes or more, a little for one of unknown size; it grows from there.
    std::size_t firstReservation(std::optional<std::uint64_t> inputBytes) const {
        if (!inputBytes)
            return std::min(chunk, std::size_t{1} << 20);
        return static_cast<std::size_t>(std::min<std::uint64_t>(
            chunk, *inputBytes + *inputBytes / 2 + (std::size_t{64} << 10)));
    }

    /// For the sorted parts of the chunk in memory, `bytes` in all.
    MergeShape chunkMerge(std::uint64_t bytes) const {
        MergeShape shape;
        const std::size_t outputs = budget / 16;
        shape.threads = threadsFor(
            std::min<std::uint64_t>(outputs / smallestBuffer, bytes / smallestShareOfWork));
        shape.outputBuffer =
            std::clamp<std::uint64_t>(std::min<std::uint64_t>(outputs, bytes) / shape.threads,
                                      smallestBuffer, largestOutputBuffer);
        return withPieces(shape);
    }

    /// For `runs` spill files, `bytes` in all: each thread reads every run and has an output
    /// buffer. Pieces that must follow one another are merged at once only while each fits its
    /// thread's output buffer; the splitters' memory bounds how small they can be.
    MergeShape runMerge(std::size_t runs, std::uint64_t bytes, bool ordered) const {
        MergeShape shape;
        shape.threads = threadsFor(chunk / ((runs + 1) * smallestBuffer));
        if (ordered) {
            const std::uint64_t piece = bytes / mostPieces(runs, scratch()) + 1;
            shape.threads =
                std::min(shape.threads, threadsFor(chunk / (2 * piece + runs * smallestBuffer)));
        }
        const std::size_t share = chunk / shape.threads;
        shape.readBuffer = std::clamp(share / 2 / runs, smallestBuffer, largestBuffer);
        shape.outputBuffer = std::clamp(share - std::min(share, runs * shape.readBuffer),
                                        smallestBuffer, largestOutputBuffer);
        return withPieces(shape);
    }

    std::size_t budget;
    unsigned threads;
    std::size_t chunk;
    std::size_t fanIn;

  private:
    std::size_t scratch() const { return budget / 16; }

    unsigned threadsFor(std::uint64_t affordable) const {
        return static_cast<unsigned>(std::clamp<std::uint64_t>(affordable, 1, threads));
    }

    /// One thread merges everything as one piece. More share pieces that fill half a buffer,
    /// so that a piece seldom has to wait for its turn to write before it is done.
    MergeShape withPieces(MergeShape shape) const {
        if (shape.threads > 1)
            shape.pieceBytes = shape.outputBuffer / 2;
        shape.scratchBytes = scratch();
        return shape;
    }
};

std::uint64_t bytesOf(const std::vector<const SortedRun*>& runs) {
    std::uint64_t total = 0;
    for (const SortedRun* run : runs)
        total += run->bytes();
    return total;
}

/// Merges `runs` into the next run in the spill files.
std::unique_ptr<SpillRun> spill(const std::vector<const SortedRun*>& runs, SpillStripes& stripes,
                                const MergeShape& shape) {
    mergeInParallel(runs, stripes, "temporary file write error", shape);
    return stripes.takeRun();
}

/// Merges runs until the rest can be merged in one pass, then writes that pass to `output`.
void mergeRuns(std::vector<std::unique_ptr<SpillRun>> runs, SpillStripes& stripes, int output,
               const Plan& plan) {
    while (runs.size() > plan.fanIn) {
        const auto end = runs.begin() + static_cast<std::ptrdiff_t>(plan.fanIn);
        const std::vector<std::unique_ptr<SpillRun>> merged(std::make_move_iterator(runs.begin()),
                                                            std::make_move_iterator(end));
        runs.erase(runs.begin(), end);
        const std::vector<const SortedRun*> inputs = runPointers(merged);
        runs.push_back(
            spill(inputs, stripes, plan.runMerge(inputs.size(), bytesOf(inputs), false)));
        for (const auto& run : merged)
            run->discard();
    }
    const std::vector<const SortedRun*> inputs = runPointers(runs);
    OrderedOutput ordered(output);
    MergeShape shape = plan.runMerge(inputs.size(), bytesOf(inputs), true);
    shape.releaseMerged = true;
    mergeInParallel(inputs, ordered, "write error", shape);
}

/// The sort itself; memory it cannot have anywhere but in its own mappings raises bad_alloc.
void sortWithin(int input, int output, const SortOptions& options) {
    const Plan plan(
        fitSort(options.memoryBudget, options.threads, memoryRoomNow(), threadStackBytes()));
    auto chunk = std::make_unique<LineChunk>(plan.chunk, plan.firstReservation(bytesLeft(input)));
    // Made at the first spill, before any merge thread runs: the ending signals held back while a
    // spill file is named must not reach a thread that does not hold them.
    std::unique_ptr<SpillStripes> stripes;
    std::vector<std::unique_ptr<SpillRun>> runs;
    readAhead(input, plan.chunk);
    for (;;) {
        const bool atEnd = chunk->fill(input, plan.threads);
        // The next chunk's bytes come in while this one is sorted and spilled.
        if (!atEnd)
            readAhead(input, plan.chunk);
        const auto parts = chunk->sort(plan.threads);
        const std::vector<const SortedRun*> sorted = runPointers(parts);
        const MergeShape shape = plan.chunkMerge(bytesOf(sorted));
        if (atEnd && runs.empty()) {
            OrderedOutput ordered(output);
            mergeInParallel(sorted, ordered, "write error", shape);
            return;
        }
        if (!chunk->empty()) {
            if (!stripes)
                stripes = std::make_unique<SpillStripes>(options.temporaryDirectory, plan.threads);
            runs.push_back(spill(sorted, *stripes, shape));
        }
        if (atEnd)
            break;
        chunk->reset();
    }
    chunk.reset();
    mergeRuns(std::move(runs), *stripes, output, plan);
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
    if (value > (~std::size_t{0} >> shift))
        return std::nullopt;
    return value << shift;
}

SortOptions sortOptionsFromEnvironment() {
    SortOptions options;
    options.threads = usableCores();
    if (const char* memory = std::getenv("KELVORA_SORT_MEMORY"))
        options.memoryBudget = parseMemoryBudget(memory);
    if (const char* directory = std::getenv("TMPDIR"); directory && *directory)
        options.temporaryDirectory = directory;
    return options;
}

void sortLines(int input, int output, const SortOptions& options) {
    try {
        sortWithin(input, output, options);
    } catch (const std::bad_alloc&) {
        raiseSortFailure("cannot reserve sort memory", ENOMEM);
    }
}

}  // namespace kelvora
