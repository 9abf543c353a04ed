/*
 * Presents a sorted run scattered in pieces over the spill files as one sequence of bytes. Reads
 * translate a run position into a file and an offset; the search for line starts builds on them,
 * and sampling and bisection build on that search. A reader then streams the lines between two
 * such positions through its caller's buffer. Reads name their offsets, so threads can share the
 * descriptors, and a mutex guards the progress of releasing. Space given back must hold no line
 * that is still to be read.
 */
#include "sort/spill_run.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "sort/page_buffer.h"
#include "sort/sort_io.h"
#include "sort/spill_file.h"

namespace kelvora {

SpillRun::SpillRun(const SpillStripes& stripes, std::vector<SpillSegment> segments)
    : stripes_(stripes), segments_(std::move(segments)) {
    // Lengths 10, 5 and 20 give starts 0, 10 and 15 and a size of 35. The ascending starts are
    // what the binary search in readAt relies on.
    for (const SpillSegment& segment : segments_) {
        starts_.push_back(size_);
        size_ += segment.length;
    }
}

void SpillRun::discard() const {
    // A run was written by one merge, so in each file its pieces lie together: one hole each.
    std::map<unsigned, std::pair<std::uint64_t, std::uint64_t>> spans;
    for (const SpillSegment& segment : segments_) {
        // The first segment of a stripe opens an empty span at its own offset; this one and later
        // ones widen it.
        auto& span =
            spans.try_emplace(segment.stripe, segment.offset, segment.offset).first->second;
        span.first = std::min(span.first, segment.offset);
        span.second = std::max(span.second, segment.offset + segment.length);
    }
    // Only space is at stake: a file system that cannot punch holes keeps it until the end.
    for (const auto& [stripe, span] : spans)
        ::fallocate(stripes_.descriptor(stripe), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(span.first), static_cast<off_t>(span.second - span.first));
}

void SpillRun::release(std::uint64_t position) const {
    constexpr std::uint64_t page = 4096;
    constexpr std::uint64_t step = std::uint64_t{8} << 20;
    // Held through the punching too, so that two threads never work from the same old released_.
    const std::lock_guard lock(releasing_);
    // The threads that merged the pieces may come in any order: only a further position counts.
    if (position <= released_ || (position < released_ + step && position < size_))
        return;
    for (std::size_t index = 0; index < segments_.size(); ++index) {
        // Clips the segment to what became free since the last release; segments wholly before or
        // after that range drop out.
        const std::uint64_t start = std::max(starts_[index], released_);
        const std::uint64_t end = std::min(starts_[index] + segments_[index].length, position);
        if (start >= end)
            continue;
        // Only whole pages: the pages at the ends may hold bytes of other runs or unread lines.
        const std::uint64_t base = segments_[index].offset - starts_[index];
        // Rounds the start up and the end down: file bytes 5000 to 20000 free 8192 to 16384.
        // Within one page, as for 5000 to 6000, first exceeds last and nothing is freed. base may
        // wrap below zero, but adding start or end wraps it back.
        const std::uint64_t first = (base + start + page - 1) / page * page;
        const std::uint64_t last = (base + end) / page * page;
        if (first < last)
            ::fallocate(stripes_.descriptor(segments_[index].stripe),
                        FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(first),
                        static_cast<off_t>(last - first));
    }
    released_ = position;
}

std::size_t SpillRun::readAt(std::uint64_t position, char* buffer, std::size_t size) const {
    if (position >= size_)
        return 0;
    // With starts 0, 10 and 15, position 12 finds 15 as the first start beyond it, so index is 1
    // and into is 2. A segment of 5 bytes then yields at most 3, and callers read on for the rest.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    const std::size_t index = static_cast<std::size_t>(after - starts_.begin()) - 1;
    const SpillSegment& segment = segments_[index];
    const std::uint64_t into = position - starts_[index];
    return readOrFail(
        stripes_.descriptor(segment.stripe), buffer,
        static_cast<std::size_t>(std::min<std::uint64_t>(size, segment.length - into)),
        "read error", static_cast<long long>(segment.offset + into));
}

std::uint64_t SpillRun::lineFrom(std::uint64_t position, std::string& line) const {
    char block[4096];
    // A line starts at 0 and after every line feed.
    std::uint64_t at = position > 0 ? position - 1 : 0;
    bool started = position == 0;
    std::uint64_t start = position;
    line.clear();
    for (;;) {
        const std::size_t count = readAt(at, block, sizeof block);
        if (count == 0)
            return started ? start : size_;
        std::string_view text(block, count);
        if (!started) {
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos) {
                at += count;
                continue;
            }
            started = true;
            start = at + end + 1;
            text.remove_prefix(end + 1);
            // The run's last line feed has no line after it.
            if (start == size_)
                return size_;
        }
        const std::size_t end = text.find('\n');
        line.append(text.substr(0, end));
        if (end != std::string_view::npos)
            return start;
        // Advances by the whole block read, not by what is left of text after its front was cut
        // off.
        at += count;
    }
}

bool SpillRun::sample(std::uint64_t position, std::string& line) const {
    return lineFrom(position, line) < size_;
}

std::uint64_t SpillRun::lowerBound(const Line& line) const {
    // Search the positions for the first whose next line is not before `line`: no line that
    // starts before that one is.
    std::uint64_t low = 0;
    std::uint64_t high = size_;
    std::uint64_t found = size_;
    std::string text;
    while (low < high) {
        // The middle may fall inside a line; lineFrom moves on to the next start. Seeking "cd" in
        // "ab\ncd\n", middles 3 and 1 both find the line at 3, middle 0 finds "ab", which is
        // before it, and the result is 3.
        const std::uint64_t middle = low + (high - low) / 2;
        const std::uint64_t start = lineFrom(middle, text);
        if (start < size_ && lineBefore(Line{text, foldedKey(text)}, line)) {
            low = middle + 1;
        } else {
            high = middle;
            found = start;
        }
    }
    return found;
}

std::unique_ptr<LineSource> SpillRun::lines(std::uint64_t from, std::uint64_t to,
                                            PageBuffer& buffer) const {
    return std::make_unique<SpillReader>(*this, from, to, buffer);
}

SpillReader::SpillReader(const SpillRun& run, std::uint64_t from, std::uint64_t to,
                         PageBuffer& buffer)
    : run_(run), buffer_(buffer), position_(from), stop_(to) {}

bool SpillReader::next(Line& line) {
    for (;;) {
        const char* start = buffer_.data() + begin_;
        if (const void* end = std::memchr(start, '\n', end_ - begin_)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - start);
            // The text points into the buffer, so it holds only until the next call, which may
            // move or overwrite those bytes.
            line.text = std::string_view(start, length);
            line.key = foldedKey(line.text);
            begin_ += length + 1;
            return true;
        }
        if (position_ == stop_)
            return false;
        const std::size_t rest = end_ - begin_;
        // A full buffer without a line feed means begin_ is 0, so nothing needs moving. The
        // minimum of 1 lets a buffer of size 0 grow at all.
        if (rest == buffer_.size()) {
            // One line longer than the buffer: make room for it.
            buffer_.resize(std::max<std::size_t>(buffer_.size() * 2, 1));
        } else if (rest > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, rest);
        }
        begin_ = 0;
        end_ = rest;
        const std::size_t count = run_.readAt(position_, buffer_.data() + end_,
                                              static_cast<std::size_t>(std::min<std::uint64_t>(
                                                  buffer_.size() - end_, stop_ - position_)));
        // Ends the range early when the run has no more bytes; otherwise the loop would never
        // finish.
        if (count == 0)
            stop_ = position_;
        position_ += count;
        end_ += count;
    }
}

}  // namespace kelvora
