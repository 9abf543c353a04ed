#pragma once

#include <sys/types.h>

#include <cstddef>

#include "core/system_result.h"

namespace kelvora {

/// Copies up to `length` bytes from `from` to `to` at their file positions, as copy_file_range
/// does: the count (0 at the end of `from`), or the failure.
using RangeCopy = SystemResult<std::size_t> (*)(int from, int to, std::size_t length);

/// The system's copy_file_range, retried when a signal interrupts it: the kernel moves the bytes
/// (or shares them, where the file system can), none pass through this process.
SystemResult<std::size_t> kernelRangeCopy(int from, int to, std::size_t length);

/// Copies the rest of `from` to `to`, which starts empty: through `rangeCopy` while it works, by
/// read and write from where it stopped when it is not offered for the two files (EXDEV, ENOSYS,
/// EINVAL, EOPNOTSUPP) or fails, as it does not say which file failed. Starts the write-back of
/// each piece as it is written. Raises a CommandError on a failed read (on CommandFile::Read) or
/// write (on CommandFile::Written).
void copyFileBytes(int from, int to, RangeCopy rangeCopy = kernelRangeCopy);

}  // namespace kelvora
