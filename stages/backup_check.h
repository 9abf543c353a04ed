#pragma once

#include <string_view>

namespace kelvora {

/// Before the copy command backs the list up: raises ErrorCode::PathFileAccessError (75) when
/// `listFile` or `backupName` names something that is not a regular file (a FIFO, a device, a
/// socket, a directory), which the copy would block on or read or write without end, and when
/// `backupName` is a symlink, with the reason.
void refuseIrregularBeforeCopy(std::string_view listFile, std::string_view backupName);

/// Before the list file is exported and later rewritten: when `listFile` names an existing,
/// non-empty file, `backupName` must name another regular file holding the same bytes. Raises
/// ErrorCode::PathFileAccessError (75) otherwise, and when either is not a regular file. Names
/// that fail the file-name check are left for the list file's open to report.
void verifyBackup(std::string_view listFile, std::string_view backupName);

}  // namespace kelvora
