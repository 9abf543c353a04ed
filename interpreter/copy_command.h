#pragma once

#include <string>
#include <vector>

namespace kelvora {

/// COPY source destination: a binary copy of one regular file (a symlink to one is followed). The
/// copy is written beside the destination as an AtomicReplacement, so a failed or killed copy
/// leaves the destination as it was; a destination that is a device, a FIFO, a socket or a
/// symlink is refused (NUL discards the copy). The copy has no permission bit the source lacks,
/// and a mode the file system cannot set is no error. Its
/// messages, a failure's reason among them, go to `output`, and to `error` only when `output`
/// cannot take them; why it failed is also told on `reason` (see tellReason). Returns the exit
/// status (0 when the file was copied).
int copyCommand(const std::vector<std::string>& arguments, int output, int error, int reason = -1);

}  // namespace kelvora
