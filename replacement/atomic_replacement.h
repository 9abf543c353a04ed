#pragma once

#include <sys/types.h>

#include <string>

#include "core/file_handle.h"
#include "core/system_result.h"
#include "replacement/removal_on_signal.h"

namespace kelvora {

/// The folder that holds `path`: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& path);

/// Where an atomic replacement failed, with the system's errno; `error` 0 is success.
/// Not a SystemResult: callers answer each step apart (Create as an open, EEXIST at Place).
struct ReplacementError {
    enum class Step {
        None,
        /// Making the temporary file in the destination's folder.
        Create,
        /// Forcing the new contents to the disk.
        Sync,
        /// Linking or renaming the new file over the destination.
        Place,
        /// Forcing the folder's new entry to the disk; the destination is replaced already.
        SyncFolder,
    };
    Step step = Step::None;
    int error = 0;

    explicit operator bool() const { return error != 0; }
};

/// New contents for a file, put in its place whole or not at all: at every instant the
/// destination is its old self or the complete new file.
///
/// Calling sequence:
///   AtomicReplacement replacement;
///   if (ReplacementError e = replacement.create(destination, 0600)) -> refuse, nothing was made
///   write the contents to replacement.fd(); set its mode, owner and attributes there
///   if (ReplacementError e = replacement.commit()) -> refuse; the destination is as it was
///                                                     (but see Step::SyncFolder)
/// or, where an existing destination must be left alone, replacement.commitNew() in its place.
/// Any way out before commit() succeeds (a failure, an exception, destroying the object, a signal
/// that ends the process) removes the temporary file and leaves the destination untouched.
///
/// The temporary file is nameless (O_TMPFILE) where the file system allows it and /proc can
/// name it later, so that not even a kill leaves it behind; elsewhere it is a hidden file in the
/// destination's folder. The destination itself is replaced by rename: a symlink or a hard link
/// there is replaced, never written through.
class AtomicReplacement {
  public:
    AtomicReplacement() = default;
    ~AtomicReplacement();
    AtomicReplacement(const AtomicReplacement&) = delete;
    AtomicReplacement& operator=(const AtomicReplacement&) = delete;

    /// Makes the empty temporary file, open for reading and writing, with permission bits `mode`
    /// (under the umask), in the folder of `destination`.
    ReplacementError create(const std::string& destination, mode_t mode);
    /// The temporary file; valid after create() succeeded.
    int fd() const { return file_.get(); }
    /// Whether the temporary file has a name while it is written (the file system or a missing
    /// /proc refused a nameless one).
    bool named() const { return !temporaryName_.empty(); }
    /// Forces the file to the disk, renames it over the destination and forces the folder.
    ReplacementError commit();
    /// As commit(), but only while nothing has the destination's name: a file that took it since
    /// create() is left as it is, and the commit fails at Step::Place with EEXIST.
    ReplacementError commitNew();

  private:
    enum class Existing { Replace, Keep };
    ReplacementError place(Existing existing);
    /// Gives the nameless file a hidden name beside the destination.
    SystemResult<> nameNameless();
    void removeTemporary();

    std::string destination_;
    std::string folder_;
    RemovalOnSignal removal_;
    FileHandle file_;
    /// The file's hidden name while it has one and is not in place.
    std::string temporaryName_;
};

}  // namespace kelvora
