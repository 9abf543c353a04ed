#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "protection/file_identity.h"

namespace kelvora {

/// The run's list file and its backup, as the export found them. No other file the program or
/// its commands write may be either of them, no copy of the list is more open than the list, and
/// the rebuild replaces the list only while its name still leads to the exported file, unchanged.
class ListGuard {
  public:
    /// Takes the list at `listPath` (through symlinks) and the backup at `backupPath` (empty when
    /// it has no place on the disk) as they are now.
    ListGuard(std::string listPath, std::string backupPath);

    /// The identities of the list and the backup now, of those that exist.
    std::vector<FileIdentity> protectedFiles() const;
    /// The permission bits no copy of the list may go beyond: the list's when it was exported.
    mode_t permissionBits() const;
    /// Why the list may no longer be replaced: its name leads to another file, or the file
    /// changed (size, modification time) since the export. Nothing while it is as exported.
    std::optional<std::string> changeSinceExport() const;

  private:
    std::string listPath_;
    std::string backupPath_;
    /// The list at the export; nothing when there was none.
    std::optional<struct stat> exported_;
};

}  // namespace kelvora
