/*
 * Checks the parallel merge against a plain merge of the same runs through one heap. The texts
 * become sorted runs in memory, which are merged directly or first written to spill stripes and
 * merged from there. Further tests look at the space given back during a final merge, at the
 * positions where runs are cut, and at write failures reaching the caller. The reference uses the
 * same heap merge as the pieces do, so the comparison tests the cutting and joining rather than
 * the heap.
 */
#include "sort/parallel_merge.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/file_handle.h"
#include "sort/line_chunk.h"
#include "sort/line_merge.h"
#include "sort/output_buffer.h"
#include "sort/page_buffer.h"
#include "sort/sort_failure.h"
#include "sort/sort_io.h"
#include "sort/spill_file.h"
#include "testing/random_lines.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

// Writing leaves the position at the end, so the file is rewound for the chunk to read it from its
// first byte.
FileHandle memoryFile(const std::string& bytes) {
    FileHandle file(memfd_create("lines", 0));
    writeAllOrFail(file.get(), bytes, "test write");
    ::lseek(file.get(), 0, SEEK_SET);
    return file;
}

// Keeps its own position from 0, because callers pass descriptors just written to, whose position
// is at the end. A read of zero bytes ends the loop.
std::string contents(int fd) {
    std::string text;
    char buffer[65536];
    long long at = 0;
    while (const std::size_t count = readOrFail(fd, buffer, sizeof buffer, "test read", at)) {
        text.append(buffer, count);
        at += static_cast<long long>(count);
    }
    return text;
}

std::string repeated(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

/// One sorted run in memory for each text.
class MemoryRuns {
  public:
    explicit MemoryRuns(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            const FileHandle input = memoryFile(text);
            // Room for a key for every byte, so that one fill takes all of it; the block starts
            // small and grows to it.
            chunks_.push_back(std::make_unique<LineChunk>(text.size() * 64 + (1 << 20), 4096));
            EXPECT_TRUE(chunks_.back()->fill(input.get()));
            for (auto& run : chunks_.back()->sort(1))
                runs_.push_back(std::move(run));
        }
    }
    std::vector<const SortedRun*> runs() const { return runPointers(runs_); }

  private:
    // Declared before the runs, so that the chunks are destroyed after them.
    std::vector<std::unique_ptr<LineChunk>> chunks_;
    std::vector<std::unique_ptr<SortedRun>> runs_;
};

/// The lines of `run` from `from` to `to`, each with its line feed.
std::string linesOf(const SortedRun& run, std::uint64_t from, std::uint64_t to) {
    // Seven bytes are fewer than many lines have, such as the eight of "Same key", so a run that
    // reads through the buffer meets lines that do not fit.
    PageBuffer buffer(7);
    const auto source = run.lines(from, to, buffer);
    std::string text;
    for (Line line; source->next(line);)
        text.append(line.text).append("\n");
    return text;
}

/// The runs merged in one pass by one heap over all of them.
std::string mergedWhole(const std::vector<const SortedRun*>& runs) {
    // Each reader needs a buffer of its own, since the heap holds a current line from each of them
    // at the same time. Declared first, the buffers also outlive the readers.
    std::vector<std::unique_ptr<PageBuffer>> buffers;
    std::vector<std::unique_ptr<LineSource>> readers;
    std::vector<LineSource*> sources;
    for (const SortedRun* run : runs) {
        buffers.push_back(std::make_unique<PageBuffer>(4096));
        readers.push_back(run->lines(0, run->size(), *buffers.back()));
        sources.push_back(readers.back().get());
    }
    const FileHandle out(memfd_create("expected", 0));
    OutputBuffer buffer(out.get(), 4096, "test write");
    mergeLines(sources, buffer);
    buffer.flush();
    return contents(out.get());
}

std::string mergedInPieces(const std::vector<const SortedRun*>& runs, const MergeShape& shape) {
    const FileHandle out(memfd_create("merged", 0));
    OrderedOutput ordered(out.get());
    mergeInParallel(runs, ordered, "test write", shape);
    return contents(out.get());
}

class ParallelMerge : public TempDirTest {
  protected:
    std::string spillDirectory() {
        // Called again for each case and shape; a directory that is already there is no error.
        std::filesystem::create_directories(dir() / "spill");
        return (dir() / "spill").string();
    }
};

// Also the number of stripes where the shapes vary: each merge thread asks for the descriptor of
// its slot, so no shape may use more threads than this.
constexpr unsigned mostThreads = 8;

// Every case is run with every shape in four ways: merged from memory, spilled run by run, merged
// from the spill files, and merged into those files once more.
TEST_F(ParallelMerge, PiecesAddUpToTheWholeMerge) {
    std::string everyByteButLineFeed;
    // Leaves out only the line feed, which would end the line; the zero byte and bytes above 127
    // stay in.
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\n')
            everyByteButLineFeed += static_cast<char>(byte);
    const struct {
        const char* name;
        std::vector<std::string> texts;
    } cases[] = {
        {"many duplicates",
         {randomLines(1, 3000, "aAbB", 3), randomLines(2, 2000, "aAbB", 3),
          randomLines(3, 1000, "ab", 2)}},
        {"all lines equal",
         {repeated("Same key\n", 1500), repeated("Same key\n", 700), "Same key\n"}},
        {"keys that differ only in case",
         {randomLines(4, 2000, "eE", 5), randomLines(5, 900, "eE", 5)}},
        {"very few lines", {"b\n", "a", ""}},
        {"one line among empty runs", {"", "only\n", ""}},
        {"empty lines", {"\n\n\n", "a\n\n", "\n"}},
        {"no final line feed", {"x\nY", "y\nX", "x"}},
        {"lines longer than the buffers",
         {randomLines(6, 40, "xX", 9000), randomLines(7, 300, "xyXY", 50)}},
        {"arbitrary bytes",
         {randomLines(8, 3000, everyByteButLineFeed, 20),
          randomLines(9, 3000, everyByteButLineFeed, 20), randomLines(10, 10, "aA", 3)}},
        {"no lines", {"", ""}},
    };
    // The shapes steer the number of pieces. A default `pieceBytes` asks for one piece, while 1
    // asks for one more than the runs have bytes, cut down by the scratch memory and by equal
    // splitters. With no scratch memory the most is one piece, so four threads come down to one.
    // An output buffer of 16 bytes makes a 64-byte piece write several times within its turn.
    const struct {
        const char* name;
        MergeShape shape;
    } shapes[] = {
        {"one thread, one piece", {.threads = 1}},
        {"more pieces than lines", {.threads = 4, .pieceBytes = 1, .scratchBytes = 1 << 20}},
        {"pieces overflowing their buffers",
         {.threads = 3,
          .outputBuffer = 16,
          .readBuffer = 1,
          .pieceBytes = 64,
          .scratchBytes = 1 << 20}},
        {"many threads", {.threads = mostThreads, .pieceBytes = 2000, .scratchBytes = 1 << 20}},
        {"no room for splitters", {.threads = 4, .pieceBytes = 1, .scratchBytes = 0}},
    };
    for (const auto& c : cases) {
        const MemoryRuns memory(c.texts);
        const std::string expected = mergedWhole(memory.runs());
        // A last line without a line feed gains one in the output: the texts "x\nY", "y\nX" and
        // "x" have 3 + 3 + 1 bytes and give 4 + 4 + 2 = 10. This checks the reference itself for
        // lost or doubled lines.
        std::size_t bytes = 0;
        for (const std::string& text : c.texts)
            bytes += text.size() + (!text.empty() && text.back() != '\n');
        ASSERT_EQ(expected.size(), bytes) << c.name;
        for (const auto& s : shapes) {
            const std::string where = std::string(c.name) + ", " + s.name;
            EXPECT_TRUE(mergedInPieces(memory.runs(), s.shape) == expected)
                << where << ", in memory";

            SpillStripes stripes(spillDirectory(), mostThreads);
            std::vector<std::unique_ptr<SpillRun>> spilled;
            for (const SortedRun* run : memory.runs()) {
                // Merging a single run copies it in pieces to the stripes. The run is taken before
                // the next merge starts, so that each spilled run holds just its own pieces.
                mergeInParallel({run}, stripes, "test write", s.shape);
                spilled.push_back(stripes.takeRun());
                EXPECT_EQ(linesOf(*spilled.back(), 0, spilled.back()->size()),
                          linesOf(*run, 0, run->size()))
                    << where << ", spilled";
            }
            EXPECT_TRUE(mergedInPieces(runPointers(spilled), s.shape) == expected)
                << where << ", from spill files";
            // Here the same stripe files are read and written in one merge.
            mergeInParallel(runPointers(spilled), stripes, "test write", s.shape);
            const auto merged = stripes.takeRun();
            // The sources are discarded before the merged run is read, so the check below fails if
            // the merged run still depended on them.
            for (const auto& run : spilled)
                run->discard();
            EXPECT_TRUE(mergedInPieces({merged.get()}, s.shape) == expected)
                << where << ", merged into the spill files again";
        }
    }
}

TEST_F(ParallelMerge, AFinalMergeGivesBackWhatItHasMergedAndNothingElse) {
    // Runs of several release steps each, spilled in small pieces, so that the runs' segments
    // share pages in the stripe files.
    const MemoryRuns memory({randomLines(31, 120000, "abcdefghXYZ ", 200),
                             randomLines(32, 120000, "abcdefghXYZ ", 200)});
    const std::string expected = mergedWhole(memory.runs());
    const unsigned stripeCount = 4;
    SpillStripes stripes(spillDirectory(), stripeCount);
    std::vector<std::unique_ptr<SpillRun>> spilled;
    const MergeShape pieces{.threads = stripeCount, .pieceBytes = 300000, .scratchBytes = 1 << 20};
    for (const SortedRun* run : memory.runs()) {
        mergeInParallel({run}, stripes, "test write", pieces);
        spilled.push_back(stripes.takeRun());
    }
    const auto allocated = [&] {
        std::uint64_t bytes = 0;
        for (unsigned stripe = 0; stripe < stripeCount; ++stripe) {
            struct stat status {};
            EXPECT_EQ(::fstat(stripes.descriptor(stripe), &status), 0);
            // st_blocks counts units of 512 bytes and shows the space really allocated, which can
            // shrink while the file's length stays the same.
            bytes += static_cast<std::uint64_t>(status.st_blocks) * 512;
        }
        return bytes;
    };
    // Both runs together hold as many bytes as the merged text. Without this check, the low figure
    // at the end could come from files that never took up the space.
    EXPECT_GE(allocated(), expected.size());

    MergeShape releasing = pieces;
    // Takes effect because the output is ordered: only then is everything before a piece's end
    // known to be merged. Space given back too early would show as a difference in the text.
    releasing.releaseMerged = true;
    EXPECT_TRUE(mergedInPieces(runPointers(spilled), releasing) == expected);
    // Only the pages at the ends of each release step are left.
    EXPECT_LT(allocated(), expected.size() / 16);
}

TEST_F(ParallelMerge, CutsFallWhereTheCollationSays) {
    const MemoryRuns memory({randomLines(11, 600, "aAbB", 4)});
    SpillStripes stripes(spillDirectory(), 4);
    // Small pieces: the spilled run lies in many segments across the stripes.
    mergeInParallel(memory.runs(), stripes, "test write",
                    {.threads = 4, .pieceBytes = 40, .scratchBytes = 1 << 20});
    const auto spilled = stripes.takeRun();
    const struct {
        const char* name;
        const SortedRun* run;
        // Positions count lines in the memory run and bytes, line feeds included, in the spilled
        // one.
        bool bytePositions;
    } runs[] = {{"in memory", memory.runs().front(), false}, {"spilled", spilled.get(), true}};
    for (const auto& r : runs) {
        std::vector<std::string> lines;
        // Holds one entry more than `lines`, the last being the end of the run. The lines "ab" and
        // "B" give 0, 1, 2 in memory and 0, 3, 5 when spilled.
        std::vector<std::uint64_t> starts{0};
        PageBuffer buffer(4096);
        const auto source = r.run->lines(0, r.run->size(), buffer);
        for (Line line; source->next(line);) {
            lines.emplace_back(line.text);
            starts.push_back(starts.back() + (r.bytePositions ? line.text.size() + 1 : 1));
        }
        ASSERT_EQ(starts.back(), r.run->size()) << r.name;

        std::vector<std::string> probes = {"", "\x01", "\xff", "B\xff", "bbbbb"};
        for (const std::string& line : lines) {
            probes.push_back(line);
            // A line with a byte more or a byte less probes the places next to lines that exist.
            probes.push_back(line + "a");
            if (!line.empty())
                probes.push_back(line.substr(0, line.size() - 1));
            // Flipping this bit changes the case of an ASCII letter, 'a' (0x61) to 'A' (0x41), so
            // these probes test the order of lines that differ only in case.
            std::string swapped = line;
            for (char& c : swapped)
                c = static_cast<char>(c ^ 0x20);
            probes.push_back(swapped);
        }
        for (const std::string& probe : probes) {
            const Line target{probe, foldedKey(probe)};
            // A plain scan for the first line not before the target is the reference for
            // `lowerBound`. When every line is before it, `first` ends at the last entry of
            // `starts`, the run's size.
            std::size_t first = 0;
            while (first < lines.size() &&
                   lineBefore(Line{lines[first], foldedKey(lines[first])}, target))
                ++first;
            EXPECT_EQ(r.run->lowerBound(target), starts[first]) << r.name << ", " << probe;
        }

        // The first line that starts at or after each position; none within the last line.
        std::string sample;
        // Only moves forward, as the positions rise. With starts 0, 3, 5, positions 1 to 3 give
        // the second line, and position 4 reaches the end entry, where no sample is expected. That
        // entry also keeps the inner loop within `starts`.
        std::size_t next = 0;
        for (std::uint64_t position = 0; position < r.run->size(); ++position) {
            while (starts[next] < position)
                ++next;
            ASSERT_EQ(r.run->sample(position, sample), next < lines.size())
                << r.name << " at " << position;
            if (next < lines.size()) {
                EXPECT_EQ(sample, lines[next]) << r.name << " at " << position;
            }
        }
        EXPECT_FALSE(r.run->sample(r.run->size(), sample)) << r.name;
    }
}

TEST_F(ParallelMerge, AFailedWriteEndsTheMergeOnEveryThread) {
    const MemoryRuns memory(
        {randomLines(12, 60000, "abcdef", 12), randomLines(13, 60000, "ab", 12)});
    // Pieces of about 512 bytes with a 256-byte buffer make many pieces wait for their turn when
    // the write fails. A thread left waiting would keep the merge from returning.
    const MergeShape shape{.threads = mostThreads,
                           .outputBuffer = 256,
                           .readBuffer = 256,
                           .pieceBytes = 512,
                           .scratchBytes = 1 << 20};
    // Each write to this device fails with ENOSPC, so the first piece to have its turn fails.
    const FileHandle full(::open("/dev/full", O_WRONLY));
    ASSERT_TRUE(full.valid());
    OrderedOutput ordered(full.get());
    try {
        mergeInParallel(memory.runs(), ordered, "write error", shape);
        ADD_FAILURE() << "no error";
    } catch (const SortFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("No space left"), std::string::npos)
            << failure.what();
    }

    // Spill files that may not grow past 16 KiB: every stripe's writer fails.
    const std::string spill = spillDirectory();
    // The limit and the signal setting apply to a whole process, so they are set in a child, away
    // from the other tests.
    const std::vector<int> codes = codesInChild([&] {
        const rlimit limit{16384, 16384};
        // By default SIGXFSZ ends the process; when it is ignored, the write fails with EFBIG
        // instead and can be reported.
        if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::vector<int>{childSetupRefused};
        SpillStripes stripes(spill, mostThreads);
        try {
            mergeInParallel(memory.runs(), stripes, "temporary file write error", shape);
        } catch (const SortFailure& failure) {
            // 1 stands for the expected message, 2 for another sort failure, and 0 below for a
            // merge that raised nothing.
            return std::vector<int>{
                std::string(failure.what()) == "temporary file write error: File too large" ? 1
                                                                                            : 2};
        }
        return std::vector<int>{0};
    });
    if (setupRefused(codes))
        GTEST_SKIP() << "the system refused a file-size limit";
    EXPECT_EQ(codes, std::vector<int>{1});
}

}  // namespace

}  // namespace kelvora
