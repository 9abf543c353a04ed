#pragma once

#include <string_view>

namespace kelvora {

/// Before the list file is exported and later rewritten in place: when `listFile` names an
/// existing, non-empty file, `backupName` must name a file holding the same bytes. Raises
/// ErrorCode::PathFileAccessError (75) otherwise. Names that fail the file-name check are left
/// for the list file's open to report.
void verifyBackup(std::string_view listFile, std::string_view backupName);

}  // namespace kelvora
