#pragma once

#include <string>
#include <vector>

namespace kelvora {

/// COPY source destination: a binary copy of one regular file. The copy is written beside the
/// destination as a ReplacementFile, so a failed or killed copy leaves the destination as it was;
/// a destination that is a device, a FIFO or a socket is refused (NUL discards the copy). Its
/// messages, a failure's reason among them, go to `output`, and to `error` only when `output`
/// cannot take them. Returns the exit status (0 when the file was copied).
int copyCommand(const std::vector<std::string>& arguments, int output, int error);

}  // namespace kelvora
