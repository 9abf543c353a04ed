#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

/// How much the sort may hold in memory, where it spills, and how many threads it uses. Without a
/// memory budget the sort picks one from the free memory; either way it fits the budget and the
/// threads into the process's limits.
struct SortOptions {
    std::optional<std::size_t> memoryBudget;
    std::string temporaryDirectory = "/tmp";
    unsigned threads = 1;
};

/// The options from the environment: KELVORA_SORT_MEMORY (bytes) and TMPDIR, all usable cores.
SortOptions sortOptionsFromEnvironment();

/// A memory budget as written after /M: or in KELVORA_SORT_MEMORY: decimal bytes, optionally
/// followed by K, M or G. Empty when it is not such a number.
std::optional<std::size_t> parseMemoryBudget(std::string_view text);

/// Copies the lines of `input` to `output` in the sort's collation order, each ended by a line
/// feed. Memory is taken as the input needs it (a regular file's size is known at once), within
/// the budget and what RLIMIT_AS, RLIMIT_DATA and the free memory leave; beyond that sorted runs
/// go to unnamed temporary files and are merged. Raises a SortFailure when reading, writing or
/// spilling fails, or when not even a small budget can be had.
void sortLines(int input, int output, const SortOptions& options);

}  // namespace kelvora
