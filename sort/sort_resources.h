#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sort/memory_room.h"

namespace kelvora {

/// The memory one sort may hold and the threads it may run.
struct SortResources {
    std::size_t budget = 0;
    unsigned threads = 1;
};

/// The budget when none is asked for. Larger chunks are not faster: merging lines scattered over
/// more memory costs more than the further runs it saves.
constexpr std::size_t defaultSortBudget = std::size_t{256} << 20;

/// Fits a sort that asks for `budget` bytes (defaultSortBudget when empty) and `threads` threads
/// into `room`: each thread beyond the first takes its stack (`stack` bytes) from the address-space
/// and data room and, in the address space, the reservation of its own allocator arena. Threads
/// take at most half of a bounded room; the budget is what is left after them and a reserve for
/// the rest of the process (16 MiB, or a quarter of a smaller room), and never more than the free
/// memory.
SortResources fitSort(std::optional<std::size_t> budget, unsigned threads, const MemoryRoom& room,
                      std::uint64_t stack);

}  // namespace kelvora
