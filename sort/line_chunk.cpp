#include "sort/line_chunk.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <thread>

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
    SortKey& key = *keys();
    key.key = foldedKey(std::string_view(base_ + offset, length));
    key.offset = static_cast<std::uint32_t>(offset);
    key.length = static_cast<std::uint32_t>(length);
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

bool LineChunk::fill(int fd) {
    for (;;) {
        const std::size_t smallestRead = std::max<std::size_t>(256, capacity_ / 1024);
        const std::size_t keysStart = capacity_ - keyCount_ * sizeof(SortKey);
        // Every byte read may end a line and so need a key: keep room for one key per byte.
        const std::size_t block =
            std::min(largestRead, (keysStart - dataEnd_) / (sizeof(SortKey) + 1));
        if (block < smallestRead) {
            if (keyCount_ > 0 && capacity_ >= limit_)
                return false;
            grow();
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
