#pragma once

#include <sys/types.h>

#include <string>

#include "core/file_handle.h"
#include "replacement/atomic_replacement.h"

namespace kelvora {

class ListGuard;

/// The rebuild's new list: a file beside the list that takes its place through the one atomic
/// replacement once it is complete, so that the list is at every instant either its old bytes or
/// the whole new contents. Until replaceList() has succeeded, destroying the object removes the
/// new file and leaves the list as it was.
class ListReplacement {
  public:
    /// Prepares the replacement of the list at `listPath`, or of the file it names when it is a
    /// symlink; `givenName` is the list's name as the program gave it, for the messages. With a
    /// `guard`, the list must still be the file it guards, unchanged. Raises the open's code
    /// when the list is not a regular file (75), may not be written, or its folder takes no new
    /// file, and 70 with the reason when the list changed since the export.
    ListReplacement(const std::string& listPath, std::string givenName, const ListGuard* guard);
    ListReplacement(const ListReplacement&) = delete;
    ListReplacement& operator=(const ListReplacement&) = delete;

    /// The new file, open for reading and writing; it starts empty.
    int handle() const { return replacement_.fd(); }

    /// Completes the new file with the old list's bytes from `keptFrom` on, gives it the list's
    /// owner, group, mode, ACLs and extended attributes, and puts it in the list's place after
    /// checking the list once more. Raises the code of the step that fails; the list is then as
    /// it was.
    void replaceList(off_t keptFrom);

  private:
    void copyRest(off_t keptFrom);
    /// Raises 70 with the reason when the list is no longer the file the run exported.
    void requireUnchanged() const;
    [[noreturn]] void raiseReplacementError(const ReplacementError& error) const;

    std::string givenName_;
    std::string target_;
    const ListGuard* guard_;
    FileHandle old_;
    AtomicReplacement replacement_;
};

}  // namespace kelvora
