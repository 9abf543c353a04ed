#pragma once

#include <string>
#include <vector>

namespace kelvora {

/// COPY source destination: a binary copy of one file. The copy is written beside the
/// destination under a temporary name, forced to disk and then renamed into place, so a failed
/// copy leaves the destination as it was. Its messages, a failure's reason among them, go to
/// `output`, and to `error` only when `output` cannot take them. Returns the exit status (0 when
/// the file was copied).
int copyCommand(const std::vector<std::string>& arguments, int output, int error);

}  // namespace kelvora
