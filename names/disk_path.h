#pragma once

#include <string>

#include "core/outcome.h"
#include "names/file_name.h"

namespace kelvora {

/// The Linux path for a checked name: each component matched case-insensitively against its
/// directory (exact case first, then the first match in byte order); a last component with no
/// match keeps the spelling passed. ErrorCode::PathNotFound (76) when a directory is missing.
Outcome<std::string> locateOnDisk(const FileName& name);

}  // namespace kelvora
