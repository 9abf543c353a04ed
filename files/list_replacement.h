#pragma once

#include <sys/types.h>

#include <string>

#include "core/file_handle.h"

namespace kelvora {

/// A new file beside a list file that takes the list's place only once it is complete, so that
/// the list is at every instant either its old bytes or the whole new contents. Where the file
/// system allows it the new file has no name until it is complete, so that a kill leaves
/// nothing behind; elsewhere it is a hidden file beside the list. Until replaceList() has
/// succeeded, destroying the object removes the new file and leaves the list as it was.
class ListReplacement {
  public:
    /// Prepares the replacement of the list at `listPath`, or of the file it names when it is a
    /// symlink; `givenName` is the list's name as the program gave it, for the messages. Raises
    /// the open's code when the list is not a regular file (75), may not be written, or its
    /// folder takes no new file.
    ListReplacement(const std::string& listPath, std::string givenName);
    ~ListReplacement();
    ListReplacement(const ListReplacement&) = delete;
    ListReplacement& operator=(const ListReplacement&) = delete;

    /// The new file, open for reading and writing; it starts empty.
    int handle() const { return file_.get(); }

    /// Completes the new file with the old list's bytes from `keptFrom` on, gives it the list's
    /// permission bits (and its owner and group where allowed), writes it to the disk and renames
    /// it over the list. Raises the code of the step that fails; the list is then as it was.
    void replaceList(off_t keptFrom);

  private:
    void copyRest(off_t keptFrom);
    void takeOverAttributes();
    /// Gives the nameless file a temporary name beside the list.
    void linkNameless();

    std::string givenName_;
    std::string target_;
    std::string directory_;
    FileHandle old_;
    FileHandle file_;
    /// The new file's name while it has one and has not replaced the list.
    std::string temporaryName_;
};

}  // namespace kelvora
