#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/command_reason.h"
#include "core/error_code.h"
#include "core/file_handle.h"
#include "names/resolved_name.h"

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
/// non-empty file, `backup` (read by the command interpreter's rules) must name its backup as
/// openVerifiedBackup() checks it; raises what that raises, and 75 when either is not a regular
/// file. Names that fail the file-name check are left for the list file's open to report. When the
/// copy that was to make the backup failed for `copyFailure` (CommandFile::Read being `listFile`,
/// Written `backup`), a backup that is missing or does not hold the list's bytes raises that cause
/// instead: the code of copyFailureCode() with the system's errno on the file, or 75 with the
/// interpreter's words.
void verifyBackup(const ResolvedName& listFile, const ResolvedName& backup,
                  const std::optional<CommandReason>& copyFailure = std::nullopt);

/// The code a backup copy that failed with the system error `osError` raises: the code of the
/// system error itself (EIO 57, EROFS 70, ENOSPC 61, EACCES 75, ENOMEM 7, ...) where the run goes
/// on from it as it goes on from 75, and 75 where the error's own code would send it elsewhere.
ErrorCode copyFailureCode(int osError);

}  // namespace kelvora
