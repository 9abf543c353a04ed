#pragma once

#include "core/system_result.h"

namespace kelvora {

/// A mode or owner change of the open file `fd` that the file system cannot make or this user
/// may not: a file system without modes refuses in one of these ways, and a copy goes on without
/// it. EPERM counts only on a file of this user's own: on another user's file it is her refusal,
/// not the file system's.
bool isUnmakeableChange(int error, int fd);

/// Gives the open file `to` what the open file `from` carries besides its bytes: owner and group
/// (as far as this user may), permission bits, and every extended attribute, the access ACL among
/// them. An attribute the file system or this user cannot set is left out; fails with the first
/// failure of another kind.
SystemResult<> carryOverAttributes(int from, int to);

}  // namespace kelvora
