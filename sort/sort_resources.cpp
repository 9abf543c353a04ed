#include "sort/sort_resources.h"

#include <algorithm>

namespace kelvora {

namespace {

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
// The allocator gives each thread that allocates an arena of its own, reserving this much
// address space at once.
constexpr std::uint64_t arenaReservation = 64 * mebibyte;
// For the rest of the process (the libraries, the heap, the merge's splitters and cut positions):
// this much, or a quarter of a smaller room.
constexpr std::uint64_t largestReserve = 16 * mebibyte;

/// What `bound` leaves after `taken` and the reserve, never below zero; empty for no bound.
std::optional<std::uint64_t> left(std::optional<std::uint64_t> bound, std::uint64_t taken) {
    if (!bound)
        return std::nullopt;
    const std::uint64_t reserve = std::min(largestReserve, *bound / 4);
    return *bound > taken + reserve ? *bound - taken - reserve : 0;
}

}  // namespace

SortResources fitSort(std::optional<std::size_t> budget, unsigned threads, const MemoryRoom& room,
                      std::uint64_t stack) {
    SortResources fitted;
    fitted.threads = std::max(threads, 1U);
    const auto takenBy = [](unsigned count, std::uint64_t each) {
        return std::uint64_t{count - 1} * each;
    };
    const auto fits = [&](unsigned count) {
        return (!room.addressSpace ||
                2 * takenBy(count, stack + arenaReservation) <= *room.addressSpace) &&
               (!room.data || 2 * takenBy(count, stack) <= *room.data);
    };
    while (fitted.threads > 1 && !fits(fitted.threads))
        --fitted.threads;
    const MemoryRoom rest{
        left(room.addressSpace, takenBy(fitted.threads, stack + arenaReservation)),
        left(room.data, takenBy(fitted.threads, stack)),
        left(room.available, 0),
    };
    const std::uint64_t wanted = budget.value_or(defaultSortBudget);
    fitted.budget = static_cast<std::size_t>(std::min(wanted, rest.least().value_or(wanted)));
    return fitted;
}

}  // namespace kelvora
