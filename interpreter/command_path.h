#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

/// The Linux path a command uses for a name it was given: /dev/null for the null device,
/// otherwise the name through the interpreter's reading of the file-name rules and resolution
/// onto the disk.
/// Empty when the check refuses the name or a directory on its way is missing.
std::optional<std::string> commandPath(std::string_view name);

}  // namespace kelvora
