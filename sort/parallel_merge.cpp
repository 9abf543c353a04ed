#include "sort/parallel_merge.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>

#include "sort/line_merge.h"
#include "sort/output_buffer.h"
#include "sort/page_buffer.h"
#include "sort/worker_threads.h"

namespace kelvora {

namespace {

// Samples taken for each piece: more make the pieces' sizes closer to the aim.
constexpr std::size_t samplesPerPiece = 4;
// A splitter need not be a whole line: its first bytes part all but lines that share them.
constexpr std::size_t longestSplitter = 64;
// The memory one sample takes while the splitters are chosen, its heap block included.
constexpr std::size_t sampleCost = sizeof(std::string) + sizeof(Line) + longestSplitter + 16;

/// Lets the pieces write in order, and carries the first failure to every thread.
class PieceTurns {
  public:
    /// Returns once every piece before `piece` is written; raises the first failure instead.
    void waitFor(std::size_t piece) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return failure_ || written_ == piece; });
        if (failure_)
            std::rethrow_exception(failure_);
    }
    void written(std::size_t piece) {
        const std::lock_guard lock(mutex_);
        written_ = piece + 1;
        changed_.notify_all();
    }
    /// Keeps the first failure and wakes every waiting piece.
    void fail(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = failure;
        changed_.notify_all();
    }
    bool failed() {
        const std::lock_guard lock(mutex_);
        return failure_ != nullptr;
    }
    /// Called once every thread is done.
    void rethrowFailure() {
        if (failure_)
            std::rethrow_exception(failure_);
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t written_ = 0;
    std::exception_ptr failure_;
};

/// Up to `pieces - 1` lines that cut the runs into pieces of about the same number of bytes,
/// taken from samples spread evenly over each run, in order and all different.
std::vector<std::string> splitters(const std::vector<const SortedRun*>& runs,
                                   const std::vector<std::uint64_t>& bytes, std::uint64_t total,
                                   std::size_t pieces) {
    if (pieces < 2)
        return {};
    std::vector<std::string> samples;
    std::string line;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const std::uint64_t count = (samplesPerPiece * pieces * bytes[run] + total - 1) / total;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (runs[run]->sample(runs[run]->size() * i / count, line))
                samples.push_back(line.substr(0, longestSplitter));
        }
    }
    std::vector<Line> sorted;
    for (const std::string& sample : samples)
        sorted.push_back(Line{sample, foldedKey(sample)});
    std::sort(sorted.begin(), sorted.end(), lineBefore);
    std::vector<std::string> chosen;
    for (std::size_t piece = 1; piece < pieces && !sorted.empty(); ++piece) {
        const std::string_view splitter = sorted[piece * sorted.size() / pieces].text;
        if (chosen.empty() || chosen.back() != splitter)
            chosen.emplace_back(splitter);
    }
    return chosen;
}

}  // namespace

std::size_t mostPieces(std::size_t runs, std::size_t scratchBytes) {
    const std::size_t costPerPiece =
        (samplesPerPiece + 1) * sampleCost + (runs + 1) * sizeof(std::uint64_t);
    return std::max<std::size_t>(scratchBytes / costPerPiece, 1);
}

void mergeInParallel(const std::vector<const SortedRun*>& runs, PieceOutput& output,
                     const char* what, const MergeShape& shape) {
    std::vector<std::uint64_t> bytes;
    std::uint64_t total = 0;
    for (const SortedRun* run : runs)
        total += bytes.emplace_back(run->bytes());
    if (total == 0)
        return;
    const std::uint64_t wanted = total / std::max<std::uint64_t>(shape.pieceBytes, 1) + 1;
    const std::vector<std::string> cutAt =
        splitters(runs, bytes, total,
                  static_cast<std::size_t>(std::min<std::uint64_t>(
                      wanted, mostPieces(runs.size(), shape.scratchBytes))));
    const std::size_t pieces = cutAt.size() + 1;
    const unsigned threads =
        static_cast<unsigned>(std::clamp<std::size_t>(pieces, 1, std::max(shape.threads, 1U)));

    // cuts[piece * runs + run]: where the piece starts in the run.
    std::vector<std::uint64_t> cuts((pieces + 1) * runs.size());
    for (std::size_t run = 0; run < runs.size(); ++run)
        cuts[pieces * runs.size() + run] = runs[run]->size();
    PieceTurns turns;
    std::atomic<std::size_t> nextCut{1};
    runOnThreads(threads, [&](unsigned) {
        try {
            for (std::size_t cut; (cut = nextCut++) < pieces;) {
                const std::string& text = cutAt[cut - 1];
                const Line splitter{text, foldedKey(text)};
                for (std::size_t run = 0; run < runs.size(); ++run)
                    cuts[cut * runs.size() + run] = runs[run]->lowerBound(splitter);
            }
        } catch (...) {
            turns.fail(std::current_exception());
        }
    });
    turns.rethrowFailure();

    std::atomic<std::size_t> nextPiece{0};
    runOnThreads(threads, [&](unsigned slot) {
        try {
            OutputBuffer buffer(output.descriptor(slot), shape.outputBuffer, what);
            // Each thread's buffers last the whole merge: mapping and unmapping them for every
            // piece would make the threads wait on one another in the kernel.
            std::vector<std::unique_ptr<PageBuffer>> readBuffers;
            for (std::size_t run = 0; run < runs.size(); ++run)
                readBuffers.push_back(std::make_unique<PageBuffer>(shape.readBuffer));
            std::vector<std::unique_ptr<LineSource>> readers;
            std::vector<LineSource*> sources;
            for (std::size_t piece; (piece = nextPiece++) < pieces && !turns.failed();) {
                readers.clear();
                sources.clear();
                for (std::size_t run = 0; run < runs.size(); ++run) {
                    const std::uint64_t from = cuts[piece * runs.size() + run];
                    const std::uint64_t to = cuts[(piece + 1) * runs.size() + run];
                    if (from == to)
                        continue;
                    readers.push_back(runs[run]->lines(from, to, *readBuffers[run]));
                    sources.push_back(readers.back().get());
                }
                const long long before = buffer.total();
                if (output.ordered())
                    buffer.waitBeforeWriting([&turns, piece] { turns.waitFor(piece); });
                mergeLines(sources, buffer);
                buffer.flush();
                output.written(piece, slot, static_cast<std::uint64_t>(buffer.total() - before));
                if (output.ordered()) {
                    turns.written(piece);
                    // Every piece up to this one is written: what lies before the next is merged.
                    // Given back after the next piece has its turn, so that the writes to the
                    // output never wait for it.
                    for (std::size_t run = 0; shape.releaseMerged && run < runs.size(); ++run)
                        runs[run]->release(cuts[(piece + 1) * runs.size() + run]);
                }
            }
        } catch (...) {
            turns.fail(std::current_exception());
        }
    });
    turns.rethrowFailure();
}

}  // namespace kelvora
