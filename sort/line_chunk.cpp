#include "sort/line_chunk.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "core/system_io.h"

#include "sort/sort_failure.h"
#include "sort/sort_io.h"
#include "sort/worker_threads.h"

namespace kelvora {

namespace {

constexpr std::size_t maximumCapacity =
    std::numeric_limits<std::uint32_t>::max() & ~std::size_t{15};
constexpr std::size_t largestRead = std::size_t{4} << 20;
// Parts smaller than this are not worth a thread of their own.
constexpr std::size_t smallestPart = 16384;
// Less than this for each thread is read by one.
constexpr std::size_t smallestSlice = std::size_t{1} << 20;
// How many lines ahead a merge of a chunk's run asks for the text it will copy.
constexpr std::ptrdiff_t prefetchDistance = 8;

char* mapMemory(std::size_t size) {
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        raiseSortFailure("cannot reserve sort memory", errno);
    // Large pages: far fewer faults while the input streams in. Only a hint.
    ::madvise(memory, size, MADV_HUGEPAGE);
    return static_cast<char*>(memory);
}

SortKey keyOf(const char* base, std::size_t offset, std::size_t length) {
    return SortKey{foldedKey(std::string_view(base + offset, length)),
                   static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)};
}

/// One thread's share of a read: where its bytes go in the block, how many came, and the line
/// feeds among them.
struct Slice {
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t read = 0;
    int error = 0;
    std::size_t lineFeeds = 0;
    /// Where the last line feed lies, when there is one.
    std::size_t lastLineFeed = 0;
    /// Where its first line starts (in a slice before it when a line crosses into it), and
    /// where its keys go.
    std::size_t firstLine = 0;
    SortKey* keys = nullptr;
};

/// Counts the line feeds in what `slice` read into `base`.
void countLineFeeds(const char* base, Slice& slice) {
    const char* scan = base + slice.start;
    const char* end = scan + slice.read;
    while (const void* found = std::memchr(scan, '\n', static_cast<std::size_t>(end - scan))) {
        scan = static_cast<const char*>(found);
        slice.lastLineFeed = static_cast<std::size_t>(scan - base);
        ++slice.lineFeeds;
        ++scan;
    }
}

/// The first `count` line feeds of `slice` only: the rest are not taken.
void keepLineFeeds(const char* base, Slice& slice, std::size_t count) {
    const char* scan = base + slice.start;
    const char* end = scan + slice.read;
    for (std::size_t kept = 0; kept < count; ++kept, ++scan)
        scan =
            static_cast<const char*>(std::memchr(scan, '\n', static_cast<std::size_t>(end - scan)));
    slice.lineFeeds = count;
    slice.lastLineFeed = static_cast<std::size_t>(scan - 1 - base);
}

/// Writes the keys of the lines that end in `slice`.
void keySlice(const char* base, const Slice& slice) {
    std::size_t from = slice.firstLine;
    const char* scan = base + slice.start;
    for (std::size_t key = 0; key < slice.lineFeeds; ++key) {
        const char* found = static_cast<const char*>(std::memchr(
            scan, '\n', slice.lastLineFeed + 1 - static_cast<std::size_t>(scan - base)));
        const auto lineEnd = static_cast<std::size_t>(found - base);
        slice.keys[key] = keyOf(base, from, lineEnd - from);
        from = lineEnd + 1;
        scan = found + 1;
    }
}

Line lineOf(const char* base, const SortKey& key) {
    return Line{std::string_view(base + key.offset, key.length), key.key};
}

/// The lines of one sorted run of keys.
class KeySource : public LineSource {
  public:
    KeySource(const char* base, const SortKey* begin, const SortKey* end)
        : base_(base), next_(begin), end_(end) {}
    bool next(Line& line) override {
        if (next_ == end_)
            return false;
        // The merge takes lines in key order from all over the chunk: fetch a few lines ahead.
        if (end_ - next_ > prefetchDistance) {
            const char* ahead = base_ + next_[prefetchDistance].offset;
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
        }
        line = lineOf(base_, *next_++);
        return true;
    }

  private:
    const char* base_;
    const SortKey* next_;
    const SortKey* end_;
};

/// One sorted part of a chunk; its positions are key indices.
class KeyRun : public SortedRun {
  public:
    KeyRun(const char* base, const SortKey* begin, const SortKey* end)
        : base_(base), begin_(begin), end_(end) {}
    std::uint64_t size() const override { return static_cast<std::uint64_t>(end_ - begin_); }
    std::uint64_t bytes() const override {
        std::uint64_t total = 0;
        for (const SortKey* key = begin_; key != end_; ++key)
            total += key->length + 1;
        return total;
    }
    bool sample(std::uint64_t position, std::string& line) const override {
        if (position >= size())
            return false;
        line = lineOf(base_, begin_[position]).text;
        return true;
    }
    std::uint64_t lowerBound(const Line& line) const override {
        const SortKey* found = std::partition_point(
            begin_, end_, [&](const SortKey& key) { return lineBefore(lineOf(base_, key), line); });
        return static_cast<std::uint64_t>(found - begin_);
    }
    std::unique_ptr<LineSource> lines(std::uint64_t from, std::uint64_t to,
                                      PageBuffer&) const override {
        return std::make_unique<KeySource>(base_, begin_ + from, begin_ + to);
    }

  private:
    const char* base_;
    const SortKey* begin_;
    const SortKey* end_;
};

}  // namespace

LineChunk::LineChunk(std::size_t limit, std::size_t reserved)
    : limit_(std::min(limit, maximumCapacity) & ~std::size_t{15}),
      capacity_(std::min(std::max(reserved, std::size_t{4096}), limit_) & ~std::size_t{15}) {
    base_ = mapMemory(capacity_);
}

LineChunk::~LineChunk() {
    ::munmap(base_, capacity_);
}

void LineChunk::addKey(std::size_t offset, std::size_t length) {
    ++keyCount_;
    *keys() = keyOf(base_, offset, length);
}

LineChunk::SliceRead LineChunk::readSlices(int fd, unsigned threads) {
    // Without lines yet there is no length to go by.
    if (threads < 2 || keyCount_ == 0)
        return SliceRead::notTaken;
    const std::optional<std::uint64_t> left = bytesLeft(fd);
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (!left || offset < 0)
        return SliceRead::notTaken;
    // Room for the keys of lines as long as those so far, with a tenth to spare.
    const std::size_t line = std::max<std::size_t>(parsedEnd_ / keyCount_, 1);
    const std::size_t room = keysStart() - dataEnd_;
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(*left, room / (line + sizeof(SortKey)) * line / 10 * 9));
    const auto count =
        static_cast<unsigned>(std::min<std::size_t>(threads, wanted / smallestSlice));
    if (count < 2)
        return SliceRead::notTaken;

    std::vector<Slice> slices(count);
    for (unsigned i = 0; i < count; ++i) {
        slices[i].start = dataEnd_ + wanted * i / count;
        slices[i].length = dataEnd_ + wanted * (i + 1) / count - slices[i].start;
    }
    runOnThreads(count, [&](unsigned slot) {
        Slice& slice = slices[slot];
        while (slice.read < slice.length) {
            const SystemResult<std::size_t> got =
                readRetrying(fd, base_ + slice.start + slice.read, slice.length - slice.read,
                             offset + static_cast<long long>(slice.start - dataEnd_ + slice.read));
            if (!got.ok())
                slice.error = got.error();
            if (!got.ok() || got.value() == 0)
                break;
            slice.read += got.value();
        }
        countLineFeeds(base_, slice);
    });

    // The bytes end to end from the first: a slice cut short by the end of the file ends them.
    std::size_t taken = 0;
    std::size_t lineFeeds = 0;
    for (Slice& slice : slices) {
        if (slice.error != 0)
            raiseSortFailure("read error", slice.error, fd);
        ++taken;
        lineFeeds += slice.lineFeeds;
        if (slice.read < slice.length)
            break;
    }
    slices.resize(taken);
    const std::size_t dataEnd = slices.back().start + slices.back().read;
    if (dataEnd == dataEnd_)
        return SliceRead::notTaken;
    // Shorter lines than those so far may need more keys than there is room for: the lines
    // whose keys fit are taken, and the rest is read again into the next block.
    const std::size_t fit = (keysStart() - dataEnd) / sizeof(SortKey);
    const bool full = lineFeeds > fit;
    std::size_t keyed = 0;
    std::size_t lineStart = parsedEnd_;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        Slice& slice = slices[i];
        if (keyed + slice.lineFeeds > fit) {
            keepLineFeeds(base_, slice, fit - keyed);
            slices.resize(i + 1);
        }
        slice.firstLine = lineStart;
        keyed += slice.lineFeeds;
        slice.keys = reinterpret_cast<SortKey*>(base_ + capacity_) - keyCount_ - keyed;
        if (slice.lineFeeds > 0)
            lineStart = slice.lastLineFeed + 1;
    }
    runOnThreads(static_cast<unsigned>(slices.size()),
                 [&](unsigned slot) { keySlice(base_, slices[slot]); });
    keyCount_ += keyed;
    parsedEnd_ = lineStart;
    // What was read past the last line taken is read again.
    const std::size_t kept = full ? parsedEnd_ : dataEnd;
    if (::lseek(fd, offset + static_cast<off_t>(kept - dataEnd_), SEEK_SET) < 0)
        raiseSortFailure("read error", errno, fd);
    dataEnd_ = kept;
    return full ? SliceRead::full : SliceRead::read;
}

void LineChunk::grow() {
    // Past the limit only for a line longer than the whole block, when no keys exist yet.
    const std::size_t ceiling = keyCount_ > 0 ? limit_ : maximumCapacity;
    if (capacity_ >= ceiling)
        throw SortFailure("line too long");
    const std::size_t larger = std::min(capacity_ * 2, ceiling) & ~std::size_t{15};
    void* memory = ::mremap(base_, capacity_, larger, MREMAP_MAYMOVE);
    if (memory == MAP_FAILED)
        raiseSortFailure("cannot reserve sort memory", errno);
    ::madvise(memory, larger, MADV_HUGEPAGE);
    base_ = static_cast<char*>(memory);
    // The keys stay at the back.
    const std::size_t keyBytes = keyCount_ * sizeof(SortKey);
    std::memmove(base_ + larger - keyBytes, base_ + capacity_ - keyBytes, keyBytes);
    capacity_ = larger;
}

bool LineChunk::fill(int fd, unsigned threads) {
    for (;;) {
        const std::size_t smallestRead = std::max<std::size_t>(256, capacity_ / 1024);
        // Every byte read may end a line and so need a key: keep room for one key per byte.
        const std::size_t block =
            std::min(largestRead, (keysStart() - dataEnd_) / (sizeof(SortKey) + 1));
        if (block < smallestRead) {
            if (keyCount_ > 0 && capacity_ >= limit_)
                return false;
            grow();
            continue;
        }
        if (const SliceRead slices = readSlices(fd, threads); slices != SliceRead::notTaken) {
            if (slices == SliceRead::full) {
                if (capacity_ >= limit_)
                    return false;
                grow();
            }
            continue;
        }
        const std::size_t count = readOrFail(fd, base_ + dataEnd_, block, "read error");
        if (count == 0) {
            if (parsedEnd_ < dataEnd_)
                addKey(parsedEnd_, dataEnd_ - parsedEnd_);
            parsedEnd_ = dataEnd_;
            return true;
        }
        const char* scan = base_ + dataEnd_;
        const char* end = scan + count;
        while (const void* found = std::memchr(scan, '\n', static_cast<std::size_t>(end - scan))) {
            const auto lineEnd = static_cast<std::size_t>(static_cast<const char*>(found) - base_);
            addKey(parsedEnd_, lineEnd - parsedEnd_);
            parsedEnd_ = lineEnd + 1;
            scan = static_cast<const char*>(found) + 1;
        }
        dataEnd_ += count;
    }
}

std::vector<std::unique_ptr<SortedRun>> LineChunk::sort(unsigned threads) {
    SortKey* begin = keys();
    const std::size_t count = keyCount_;
    const char* base = base_;
    const auto before = [base](const SortKey& a, const SortKey& b) {
        if (!(a.key == b.key))
            return a.key < b.key;
        const std::size_t known =
            std::min({foldedKeyBytes, std::size_t{a.length}, std::size_t{b.length}});
        return compareLines(std::string_view(base + a.offset, a.length),
                            std::string_view(base + b.offset, b.length), known) < 0;
    };
    const std::size_t parts =
        std::clamp<std::size_t>(count / smallestPart, 1, std::max(threads, 1U));
    std::vector<std::unique_ptr<SortedRun>> sources;
    std::vector<std::pair<SortKey*, SortKey*>> ranges;
    for (std::size_t part = 0; part < parts; ++part) {
        ranges.emplace_back(begin + count * part / parts, begin + count * (part + 1) / parts);
        sources.push_back(
            std::make_unique<KeyRun>(base, ranges.back().first, ranges.back().second));
    }
    // Nothing below may throw while a worker runs, or it would be left unjoined.
    std::vector<std::thread> workers;
    workers.reserve(parts);
    for (std::size_t part = 0; part < parts; ++part) {
        SortKey* from = ranges[part].first;
        SortKey* to = ranges[part].second;
        if (part + 1 == parts ||
            !startWorker(workers, [from, to, &before] { std::sort(from, to, before); }))
            std::sort(from, to, before);
    }
    for (std::thread& worker : workers)
        worker.join();
    return sources;
}

void LineChunk::reset() {
    const std::size_t rest = dataEnd_ - parsedEnd_;
    std::memmove(base_, base_ + parsedEnd_, rest);
    dataEnd_ = rest;
    parsedEnd_ = 0;
    keyCount_ = 0;
}

}  // namespace kelvora
