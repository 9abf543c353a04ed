#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "core/file_handle.h"
#include "protection/backup_check.h"
#include "replacement/atomic_replacement.h"

namespace kelvora {

class ListGuard;

/// A list's new contents, written to a file beside the list and put in the list's place whole
/// once they are complete. Two roads lead there:
/// - By rename, when the new file can take over all the list is besides its bytes: this user
///   may give it the list's owner and group, and the list has no other names (hard links). The
///   list is at every instant its old bytes or the whole new contents.
/// - In place otherwise (another user's list shared with this one, a list with other names), so
///   that the list keeps its owner, its group, its ACL with its meaning and all its names: the
///   new contents are copied over the list's own bytes, but only after its backup has been
///   verified once more (openVerifiedBackup) and forced to the disk, so that at every instant
///   the list or its backup holds every record.
///
/// Calling sequence:
///   ListReplacement replacement(listPath, name, guard, backup);
///   write the new contents to replacement.handle()
///   replacement.replaceList(keptFrom);
/// Until replaceList() has succeeded, destroying the object removes the new file and leaves the
/// list as it was (after a failure on the in-place road, in its backup).
class ListReplacement {
  public:
    enum class Road { Rename, InPlace };

    /// Prepares the replacement of the list at `listPath`, or of the file it names when it is a
    /// symlink; `givenName` is the list's name as the program gave it, for the messages. With a
    /// `guard`, the list must still be the file it guards, unchanged. `backup` is the backup the
    /// in-place road requires; without one that road is refused. Raises the open's code when the
    /// list is not a regular file (75), may not be written, or its folder takes no new file, and
    /// 70 with the reason when the list changed since the export.
    ListReplacement(const std::string& listPath, std::string givenName, const ListGuard* guard,
                    std::optional<ListBackup> backup);
    ListReplacement(const ListReplacement&) = delete;
    ListReplacement& operator=(const ListReplacement&) = delete;

    /// The new file, open for reading and writing; it starts empty.
    int handle() const { return replacement_.fd(); }

    /// Completes the new contents with the old list's bytes from `keptFrom` on (none from its end
    /// on), checks the list once more and puts them in its place by the road that keeps what the
    /// list is: on the rename road the new file first takes the list's owner, group, mode, ACL and
    /// extended attributes. Returns the road taken. Raises the code of the step that fails; the
    /// list is then as it was or, on the in-place road, its backup holds every record.
    Road replaceList(off_t keptFrom);

  private:
    void copyRest(off_t keptFrom);
    /// The road that keeps the list's owner, group and names: the new file tries to take the
    /// owner and group.
    Road chooseRoad();
    /// Copies the new contents over the list's own bytes, once its backup is verified and synced.
    void rewriteInPlace();
    /// Raises 70 with the reason when the list is no longer the file the run exported.
    void requireUnchanged() const;
    [[noreturn]] void raiseReplacementError(const ReplacementError& error) const;

    std::string givenName_;
    std::string target_;
    const ListGuard* guard_;
    std::optional<ListBackup> backup_;
    FileHandle old_;
    AtomicReplacement replacement_;
};

}  // namespace kelvora
