#pragma once

#include <optional>
#include <string_view>

namespace kelvora {

/// The drive a name starts with ("c:x" and "C:x" name drive 'C'): a letter and a colon. The
/// letter comes back upper-cased; nothing when the name has no drive prefix.
std::optional<char> driveLetter(std::string_view name);

/// The one drive there is; its root is "/".
inline constexpr char onlyDrive = 'C';

}  // namespace kelvora
