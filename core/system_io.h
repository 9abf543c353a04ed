#pragma once

#include <cstddef>
#include <string_view>

namespace kelvora {

/// Writes every byte of `bytes` to `fd`, retrying short writes and interrupted calls; 0, or the
/// errno of the write that failed (a full disk among them).
int writeAll(int fd, std::string_view bytes);

/// Reads up to `size` bytes, at `offset` when it is not negative, retrying interrupted calls: the
/// count (0 at end of input), or minus the errno of the read that failed.
long long readRetrying(int fd, char* buffer, std::size_t size, long long offset = -1);

}  // namespace kelvora
