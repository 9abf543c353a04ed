#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvora {

/// Writes all of `bytes` to `fd`; raises a SortFailure naming `what` and `fd` when the write
/// fails.
void writeAllOrFail(int fd, std::string_view bytes, const char* what);

/// Reads up to `size` bytes, at `offset` when it is not negative; 0 at end of input. Raises a
/// SortFailure naming `what` and `fd` when the read fails.
std::size_t readOrFail(int fd, char* buffer, std::size_t size, const char* what,
                       long long offset = -1);

/// The bytes a regular file has left to read from its current offset; empty for anything else (a
/// pipe has no size).
std::optional<std::uint64_t> bytesLeft(int fd);

/// Asks the kernel to read `fd` ahead of the sort: a wide read-ahead window for the whole file,
/// and the next `bytes` from the current offset fetched now, while the lines already read are
/// sorted. Only hints: nothing happens for a pipe.
void readAhead(int fd, std::uint64_t bytes);

}  // namespace kelvora
