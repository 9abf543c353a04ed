// Fuzz target: the sort's output equals the lines sorted by the collation's definition (folded
// bytes one at a time, a folded prefix first, plain bytes on ties), in memory and when spilled,
// and so does a merge of two halves cut into pieces of a few bytes, in memory and spilled.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sort/collation.h"
#include "sort/line_chunk.h"
#include "sort/parallel_merge.h"
#include "sort/sort_filter.h"
#include "sort/spill_file.h"
#include "testing/reference_order.h"

using namespace kelvora;

namespace {

// Rewinds first, because the writes before it left the offset at the end of the file. A failed
// read ends the loop just as the end of the file does, and the caller compares whatever was read
// until then.
std::string readAll(int fd) {
    std::string text;
    char buffer[65536];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    return text;
}

// Seeks back to 0 after the write, or a reader starting at the current offset would find no lines.
// The caller closes the descriptor.
int memoryFile(std::string_view bytes) {
    const int fd = memfd_create("lines", 0);
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string merged(const std::vector<const SortedRun*>& runs, const MergeShape& shape) {
    const int out = memfd_create("merged", 0);
    OrderedOutput ordered(out);
    mergeInParallel(runs, ordered, "write error", shape);
    std::string text = readAll(out);
    close(out);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte only picks the options, so an input of a single byte tests the empty text.
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = input.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(input.substr(at, end - at));
    // Text after the last line feed is a line only when it is not empty: "b\n\na" gives "b", ""
    // and "a", but "b\n" just "b".
    if (at < input.size())
        lines.push_back(input.substr(at));
    std::sort(lines.begin(), lines.end(), referenceBefore);
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";

    const int in = memoryFile(input);
    const int out = memfd_create("out", 0);
    SortOptions options;
    // A first byte of 5 is odd, so the budget is one byte, and 1 + 5 % 4 = 2 threads sort.
    options.memoryBudget = data[0] & 1 ? 1 : std::size_t{1} << 20;
    options.threads = 1 + data[0] % 4;
    sortLines(in, out, options);
    if (readAll(out) != expected)
        std::abort();
    close(in);
    close(out);

    const std::size_t middle = input.find('\n', input.size() / 2);
    // Cuts after a line feed so that no line is torn: "b\na\nc" has 5 bytes, the search from 2
    // finds the feed at 3, and the halves are "b\na\n" and "c". With no feed there the second half
    // is empty.
    const std::size_t split = middle == std::string::npos ? input.size() : middle + 1;
    std::vector<std::unique_ptr<LineChunk>> chunks;
    std::vector<std::unique_ptr<SortedRun>> runs;
    for (std::string_view half :
         {std::string_view(input).substr(0, split), std::string_view(input).substr(split)}) {
        const int fd = memoryFile(half);
        chunks.push_back(std::make_unique<LineChunk>(half.size() * 64 + (1 << 20), 4096));
        if (!chunks.back()->fill(fd))
            std::abort();
        // The merges below take runs[0] and runs[1], so each half, even an empty one, has to yield
        // one run.
        for (auto& run : chunks.back()->sort(1))
            runs.push_back(std::move(run));
        close(fd);
    }
    // Pieces are 1 to 32 bytes: a first byte of 255 gives 4 threads and 1 + 255 / 8 = 32.
    const MergeShape shape{.threads = 1 + data[0] % 4u,
                           .outputBuffer = 16,
                           .readBuffer = 16,
                           .pieceBytes = 1 + data[0] / 8u,
                           .scratchBytes = 1 << 16};
    if (merged({runs[0].get(), runs[1].get()}, shape) != expected)
        std::abort();
    // Each merge slot indexes a file of its own, hence one for each thread. The run taken below
    // refers to these stripes, so they must be destroyed after it.
    SpillStripes stripes("/tmp", shape.threads);
    mergeInParallel({runs[0].get(), runs[1].get()}, stripes, "temporary file write error", shape);
    const std::unique_ptr<SpillRun> spilled = stripes.takeRun();
    if (merged({spilled.get()}, shape) != expected)
        std::abort();
    return 0;
}
