#pragma once

#include <string_view>

namespace kelvora {

/// Before the list file is exported and later rewritten: when `listFile` names an existing,
/// non-empty file, `backupName` must name another regular file holding the same bytes. Raises
/// ErrorCode::PathFileAccessError (75) otherwise, and when either is not a regular file. Names
/// that fail the file-name check are left for the list file's open to report.
void verifyBackup(std::string_view listFile, std::string_view backupName);

}  // namespace kelvora
