#pragma once

#include <string>
#include <vector>

namespace kelvora {

/// The Linux path of the command interpreter: the value of the first environment entry that
/// begins with exactly "COMSPEC=", or "\COMMAND.COM" without one, taken through the drive model
/// (a leading "C:" dropped, backslashes as slashes). A name on another drive is kept as it is,
/// so that starting it fails.
std::string interpreterPath(const std::vector<std::string>& environment);

/// interpreterPath(environment) leads from the current folder: it names a file and is not
/// absolute. The default, on the drive's root, never does.
bool interpreterPathIsRelative(const std::vector<std::string>& environment);

/// `environment` with the COMSPEC entry interpreterPath() reads set to that path made absolute
/// against `startFolder` when it is relative, so that entering another folder afterwards leaves
/// the interpreter where it was named; otherwise `environment` as it is. The drive model reads
/// the new value as well: a backslash in `startFolder` separates components there too.
std::vector<std::string> withInterpreterPathAbsolute(std::vector<std::string> environment,
                                                     const std::string& startFolder);

}  // namespace kelvora
