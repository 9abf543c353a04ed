#pragma once

#include <string>

#include "lists/list_target.h"
#include "names/resolved_name.h"
#include "protection/list_guard.h"
#include "protection/list_replacement.h"

namespace kelvora {

/// An existing list, replaced as the main program's rebuild replaces it, once the backup the
/// main program would make holds its old bytes: by rename, the new file taking the list's mode,
/// owner, group, ACLs and extended attributes, or in place where a rename could not keep its
/// owner or its other names; the list must still be the file it was when the import began.
class ReplacedList : public ListTarget {
  public:
    /// The existing list `listFile` in the current folder (through symlinks), named `givenName`
    /// in the messages, whose backup is `backup` as the main program names it. Raises the code
    /// of a list that may not be written or a folder that takes no new file.
    ReplacedList(const ResolvedName& listFile, std::string givenName, ResolvedName backup);

    int handle() const override { return replacement_.handle(); }
    /// Makes the backup (makeBackup), then replaces the list.
    void complete(off_t size) override;
    /// The backup's name on the disk, once complete() has made it.
    const std::string& backup() const { return backupOnDisk_; }

  private:
    ResolvedName listFile_;
    ResolvedName backup_;
    ListGuard guard_;
    ListReplacement replacement_;
    /// The list's size when the import began: nothing of it is kept.
    off_t oldSize_;
    std::string backupOnDisk_;
};

}  // namespace kelvora
