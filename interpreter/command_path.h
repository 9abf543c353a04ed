#pragma once

#include <optional>
#include <string>

#include "names/resolved_name.h"

namespace kelvora {

/// The Linux path a command uses for a name it was given, `name` (made by the interpreter's
/// reading): /dev/null for the null device, otherwise where its resolution found it. Empty when
/// the check refuses the name or a directory on its way is missing.
std::optional<std::string> commandPath(const ResolvedName& name);

}  // namespace kelvora
