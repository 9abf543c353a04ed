/*
 * Merges sorted line sources through a binary min-heap holding the current line of each source
 * that still has one. The merge loads the first line of each source, then writes the top line,
 * asks that source for its next and restores the order.
 */
#include "sort/line_merge.h"

#include <cstddef>
#include <utility>

namespace kelvora {

namespace {

struct Head {
    Line line;
    LineSource* source;
};

/// A binary min-heap of the sources' current lines.
class Heap {
  public:
    void push(Head head) {
        heads_.push_back(head);
        std::size_t child = heads_.size() - 1;
        while (child > 0) {
            const std::size_t parent = (child - 1) / 2;
            // Stopping at equality spares swaps that would not improve the order.
            if (!lineBefore(heads_[child].line, heads_[parent].line))
                break;
            std::swap(heads_[child], heads_[parent]);
            child = parent;
        }
    }
    bool empty() const { return heads_.empty(); }
    Head& top() { return heads_.front(); }
    void popTop() {
        // With one head left this assigns it to itself; the heap is then empty and the sift below
        // finds no child.
        heads_.front() = heads_.back();
        heads_.pop_back();
        siftDownTop();
    }
    /// Restores the order after the top's line has been replaced.
    void siftDownTop() {
        std::size_t parent = 0;
        for (;;) {
            std::size_t least = parent;
            const std::size_t left = 2 * parent + 1;
            const std::size_t right = left + 1;
            if (left < heads_.size() && lineBefore(heads_[left].line, heads_[least].line))
                least = left;
            // Compared with the lesser of parent and left child, so the smallest of the three
            // moves up.
            if (right < heads_.size() && lineBefore(heads_[right].line, heads_[least].line))
                least = right;
            if (least == parent)
                return;
            std::swap(heads_[parent], heads_[least]);
            parent = least;
        }
    }

  private:
    std::vector<Head> heads_;
};

}  // namespace

void mergeLines(const std::vector<LineSource*>& sources, OutputBuffer& output) {
    Heap heap;
    for (LineSource* source : sources) {
        Head head{{}, source};
        if (source->next(head.line))
            heap.push(head);
    }
    while (!heap.empty()) {
        Head& top = heap.top();
        // Written before the source is asked again, since that call ends the text's validity.
        output.writeLine(top.line.text);
        if (top.source->next(top.line))
            heap.siftDownTop();
        else
            heap.popTop();
    }
}

}  // namespace kelvora
