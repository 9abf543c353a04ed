/*
 * Holds a buffer in its own anonymous mapping, with a zero size mapped as one byte.
 */
#include "sort/page_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>

#include "sort/sort_failure.h"

namespace kelvora {

namespace {

// A mapping cannot be empty.
std::size_t mapped(std::size_t size) {
    return std::max<std::size_t>(size, 1);
}

}  // namespace

PageBuffer::PageBuffer(std::size_t size) : size_(size) {
    void* memory =
        ::mmap(nullptr, mapped(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        raiseSortFailure("cannot reserve sort memory", errno);
    data_ = static_cast<char*>(memory);
}

PageBuffer::~PageBuffer() {
    ::munmap(data_, mapped(size_));
}

void PageBuffer::resize(std::size_t size) {
    // The mapping may move, so pointers taken from `data()` before are no longer valid. On failure
    // the old mapping and size stay as they were, and the destructor still unmaps them.
    void* memory = ::mremap(data_, mapped(size_), mapped(size), MREMAP_MAYMOVE);
    if (memory == MAP_FAILED)
        raiseSortFailure("cannot reserve sort memory", errno);
    data_ = static_cast<char*>(memory);
    size_ = size;
}

}  // namespace kelvora
