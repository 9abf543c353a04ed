#pragma once

#include <string>
#include <vector>

namespace kelvora {

/// The Linux path of the command interpreter: the value of the first environment entry that
/// begins with exactly "COMSPEC=", or "\COMMAND.COM" without one, taken through the drive model
/// (a leading "C:" dropped, backslashes as slashes). A name on another drive is kept as it is,
/// so that starting it fails.
std::string interpreterPath(const std::vector<std::string>& environment);

}  // namespace kelvora
