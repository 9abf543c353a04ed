#pragma once

#include <sys/types.h>

#include <string>

#include "interpreter/file_descriptor.h"
#include "interpreter/removal_on_signal.h"

namespace kelvora {

/// New contents for a file, written beside it and then put in its place whole. While it is
/// written the file has no name (O_TMPFILE) where the file system allows, so that even a kill
/// leaves nothing behind; elsewhere it has a temporary name that an ending signal removes.
class ReplacementFile {
  public:
    /// Creates the file in `directory`; raises a CommandError when it cannot.
    explicit ReplacementFile(const std::string& directory);
    /// Removes the file unless it has been put in place.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int fd() const { return file_.get(); }
    /// Gives the file the permission bits `mode`, forces it to disk and puts it at
    /// `destination`, replacing what is there. Raises a CommandError when it cannot;
    /// `destination` is then as it was.
    void replace(const std::string& destination, mode_t mode);

  private:
    std::string directory_;
    RemovalOnSignal removal_;
    FileHandle file_;
    /// Empty while the file has no name.
    std::string temporaryName_;
    bool placed_ = false;
};

}  // namespace kelvora
