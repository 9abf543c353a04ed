#pragma once

#include <string>

#include "names/resolved_name.h"

namespace kelvora {

/// Makes the backup of the list file `listFile` as the main program makes it, in the current
/// folder: the same checks on both names, the command interpreter's copy onto `backup`
/// (read by its rules), which puts the copy in place whole and on the disk, and the check that
/// the backup is another file holding the same bytes. Returns the backup's name on the disk.
/// Raises PathFileAccessError (75) with the reason when the copy fails or the backup is not
/// right, and the code of any other check that refuses.
std::string makeBackup(const ResolvedName& listFile, const ResolvedName& backup);

}  // namespace kelvora
