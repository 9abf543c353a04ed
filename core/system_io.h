#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

#include "core/system_result.h"

namespace kelvora {

/// Runs `call` again while it is interrupted by a signal; returns its last result. The one retry
/// of an interrupted system call: a loop of its own elsewhere is the same rule written twice.
template <typename Call>
auto retryOnInterrupt(Call call) {
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

/// Runs `call`, a system call that returns -1 and sets errno when it fails, as retryOnInterrupt()
/// does: what it returned, or the errno of its failure.
template <typename Call>
auto systemCall(Call call) -> SystemResult<decltype(call())> {
    const auto result = retryOnInterrupt(call);
    if (result == -1)
        return lastSystemError();
    return result;
}

/// Where writeAll writes when given no offset: at the file position, which it moves on.
inline constexpr off_t atFilePosition = -1;

/// The one write loop: writes every byte of `bytes` to `fd`, at `offset` unless it is
/// atFilePosition, retrying short writes and interrupted calls and waiting for room when the
/// descriptor has been made non-blocking. Fails with the errno of the write that failed (a full
/// disk among them); a file system that takes no more bytes without saying why counts as
/// full (ENOSPC). The bytes before a failure stay written.
SystemResult<> writeAll(int fd, std::string_view bytes, off_t offset = atFilePosition);

/// writeAll() where a failure has nowhere to be shown (the terminal has gone): stops early,
/// quietly, when the descriptor refuses.
void writeAllOrGiveUp(int fd, std::string_view bytes);

/// Reads up to `size` bytes, at `offset` when it is not negative, retrying interrupted calls: the
/// count (0 at end of input), or the errno of the read that failed.
SystemResult<std::size_t> readRetrying(int fd, char* buffer, std::size_t size,
                                       long long offset = -1);

}  // namespace kelvora
