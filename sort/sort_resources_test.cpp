/*
 * Checks how a sort's budget and thread count shrink to fit the memory room. One table drives
 * fitSort with the same 15 threads and stack size throughout, varying the requested budget and the
 * three bounds. A second test covers the choice of the least bound, on which the budget rests.
 */
#include "sort/sort_resources.h"

#include <gtest/gtest.h>

#include <optional>

namespace kelvora {

namespace {

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
// With this stack a further thread costs 8 + 64 = 72 MiB of address space but only 8 MiB of data.
constexpr std::uint64_t stack = 8 * mebibyte;

TEST(FitSort, FitsBudgetAndThreadsIntoTheRoom) {
    const std::optional<std::uint64_t> none;
    // A room lists address space, data and free memory in that order. With 100 MiB of data, 7
    // threads fit as 2 * 6 * 8 = 96, while 8 would need 112.
    const struct {
        const char* name;
        std::optional<std::size_t> budget;
        MemoryRoom room;
        std::size_t expectedBudget;
        unsigned expectedThreads;
    } cases[] = {
        {"no bound at all", std::nullopt, {none, none, none}, defaultSortBudget, 15},
        {"plenty of free memory",
         1024 * mebibyte,
         {none, none, 20000 * mebibyte},
         1024 * mebibyte,
         15},
        // A quarter of the room, at most 16 MiB, stays for the rest of the process.
        {"less free memory than asked",
         1024 * mebibyte,
         {none, none, 400 * mebibyte},
         384 * mebibyte,
         15},
        {"a little free memory", std::nullopt, {none, none, 8 * mebibyte}, 6 * mebibyte, 15},
        // Each further thread: its stack and its allocator arena's 64 MiB, at most half the room.
        {"244 MiB of address space",
         std::nullopt,
         {238 * mebibyte, none, none},
         (238 - 72 - 16) * mebibyte,
         2},
        {"2 GiB of address space",
         std::nullopt,
         {2048 * mebibyte, none, none},
         defaultSortBudget,
         15},
        {"1 GiB of address space",
         1024 * mebibyte,
         {1024 * mebibyte, none, none},
         (1024 - 7 * 72 - 16) * mebibyte,
         8},
        {"100 MiB of data",
         std::nullopt,
         {none, 100 * mebibyte, none},
         (100 - 48 - 16) * mebibyte,
         7},
        {"the least bound counts",
         std::nullopt,
         {238 * mebibyte, 100 * mebibyte, 50 * mebibyte},
         75 * mebibyte / 2,
         2},
        {"no room left", std::nullopt, {0, none, none}, 0, 1},
    };
    // For the least bound, 238 MiB of address space allows 2 threads and leaves 150, data leaves
    // 100 - 8 - 16 = 76, and free memory leaves 50 - 12.5 = 37.5, which wins.
    for (const auto& c : cases) {
        const SortResources fitted = fitSort(c.budget, 15, c.room, stack);
        EXPECT_EQ(fitted.budget, c.expectedBudget) << c.name;
        EXPECT_EQ(fitted.threads, c.expectedThreads) << c.name;
    }
}

TEST(MemoryRoom, TheLeastBoundOrNone) {
    EXPECT_EQ(MemoryRoom{}.least(), std::nullopt);
    // An empty bound is skipped, not taken as zero.
    EXPECT_EQ((MemoryRoom{std::nullopt, 7, 9}).least(), 7U);
    EXPECT_EQ((MemoryRoom{5, std::nullopt, 9}).least(), 5U);
}

}  // namespace

}  // namespace kelvora
