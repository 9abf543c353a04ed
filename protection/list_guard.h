#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "protection/backup_check.h"
#include "protection/copy_access.h"
#include "protection/file_identity.h"

namespace kelvora {

/// The run's list file and its backup, as the export found them. No other file the program or
/// its commands write may be either of them, no copy of the list is more open than the list, and
/// the rebuild replaces the list only while its name still leads to the exported file, unchanged.
class ListGuard {
  public:
    /// Takes the list at `listPath` (through symlinks) and its backup `backup` (its path empty
    /// when it has no place on the disk) as they are now.
    ListGuard(std::string listPath, ListBackup backup);

    /// The identities of the list and the backup now, of those that exist.
    std::vector<FileIdentity> protectedFiles() const;
    /// Who could reach the list when it was exported, which no copy of it may go beyond; nothing
    /// when there was none.
    const std::optional<FileAccess>& access() const { return access_; }
    /// The list's backup; nothing when it has no place on the disk.
    std::optional<ListBackup> backup() const;
    /// Why the list may no longer be replaced: its name leads to another file, or the file
    /// changed (size, modification time) since the export. Nothing while it is as exported.
    std::optional<std::string> changeSinceExport() const;

  private:
    std::string listPath_;
    ListBackup backup_;
    /// The list at the export; nothing when there was none.
    std::optional<struct stat> exported_;
    std::optional<FileAccess> access_;
};

}  // namespace kelvora
