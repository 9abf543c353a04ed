#pragma once

#include <string>
#include <string_view>

#include "core/file_handle.h"

namespace kelvora {

/// A list's backup: where it lies, and its name as the program gave it, for the messages.
struct ListBackup {
    std::string path;
    std::string givenName;
};

/// Checks `backup` against the open list `list`, named `listName` in the messages: it must be a
/// regular file other than the list (not the list under a second name), belong to this user (so
/// that no one else can take it away or change it), and hold the same bytes. Returns it open for
/// reading; raises ErrorCode::PathFileAccessError (75) with the reason otherwise.
FileHandle openVerifiedBackup(int list, const std::string& listName, const ListBackup& backup);

/// Before the list file is exported and later rewritten: when `listFile` names an existing,
/// non-empty file, `backupName` must name its backup as openVerifiedBackup() checks it; raises
/// what that raises, and 75 when either is not a regular file. Names that fail the file-name
/// check are left for the list file's open to report.
void verifyBackup(std::string_view listFile, std::string_view backupName);

}  // namespace kelvora
