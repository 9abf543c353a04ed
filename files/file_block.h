#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>

namespace kelvora {

/// How many bytes a channel reads ahead or writes behind: its file sees one system call per block
/// rather than one per record or line.
inline constexpr std::size_t fileBlockSize = 256 * 1024;

/// Where writeBlock writes when given no offset: at the file position, which it moves on.
inline constexpr off_t atFilePosition = -1;

/// Writes all of `bytes` to `fd` at `offset` (or atFilePosition). Returns 0, or the errno value of
/// the failure; a file system that takes no more bytes without saying why counts as full (ENOSPC).
/// The bytes before a failure stay written.
int writeBlock(int fd, std::span<const char> bytes, off_t offset);

/// Makes room for `length` bytes at `offset` of `fd` without changing its length, so that a full
/// disk is met before a byte is overwritten. Returns 0, or ENOSPC or EDQUOT when there is no
/// room; a file system that cannot say counts as having room.
int reserveBlock(int fd, off_t offset, std::size_t length);

/// Starts writing `length` bytes at `offset` of `fd` to the disk without waiting for them, so that
/// a later fsync finds little left to do. Reports nothing: the fsync reports what fails.
void startWriteBack(int fd, off_t offset, std::size_t length);

}  // namespace kelvora
