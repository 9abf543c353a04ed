#pragma once

#include <sys/types.h>

#include <cstddef>

#include "core/system_result.h"

namespace kelvora {

/// How many bytes a channel reads ahead or writes behind: its file sees one system call per block
/// rather than one per record or line.
inline constexpr std::size_t fileBlockSize = 256 * 1024;

/// Makes room for `length` bytes at `offset` of `fd` without changing its length, so that a full
/// disk is met before a byte is overwritten. Fails with ENOSPC or EDQUOT when there is no room; a
/// file system that cannot say counts as having room.
SystemResult<> reserveBlock(int fd, off_t offset, std::size_t length);

/// Starts writing `length` bytes at `offset` of `fd` to the disk without waiting for them, so that
/// a later fsync finds little left to do. Reports nothing: the fsync reports what fails.
void startWriteBack(int fd, off_t offset, std::size_t length);

}  // namespace kelvora
