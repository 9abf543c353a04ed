#include "interpreter/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "interpreter/command_error.h"

namespace kelvora {

namespace {

/// A nameless file can be given a name only through /proc (linkat with AT_EMPTY_PATH needs a
/// privilege).
bool namelessFilesCanBeLinked() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

/// Gives the nameless file `fd` the name `path`; 0, or -1 with errno set (EEXIST when taken).
int linkNameless(int fd, const char* path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& directory) : directory_(directory) {
    if (namelessFilesCanBeLinked())
        file_ = FileHandle(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file_.valid())
        return;
    // A file system without nameless files: a named one, removed by an ending signal.
    temporaryName_ = directory + "/.kelvora-copy-XXXXXX";
    file_ = FileHandle(removal_.createWatched(temporaryName_));
    if (!file_.valid()) {
        const int error = errno;
        temporaryName_.clear();
        raiseSystemError("cannot create a file in " + directory, error);
    }
}

ReplacementFile::~ReplacementFile() {
    if (!placed_ && !temporaryName_.empty())
        ::unlink(temporaryName_.c_str());
}

void ReplacementFile::replace(const std::string& destination, mode_t mode) {
    if (::fchmod(file_.get(), mode) != 0 || ::fsync(file_.get()) != 0)
        raiseSystemError("write error", errno);
    if (temporaryName_.empty()) {
        // Where nothing stands yet, the name is given in one step.
        if (linkNameless(file_.get(), destination.c_str()) == 0) {
            placed_ = true;
        } else if (errno != EEXIST) {
            raiseSystemError("cannot replace " + destination, errno);
        } else {
            // Named only for the moment between the link and the rename.
            temporaryName_ = directory_ + "/.kelvora-copy-XXXXXX";
            if (removal_.createWatched(temporaryName_, [&](const char* path) {
                    return linkNameless(file_.get(), path);
                }) != 0) {
                const int error = errno;
                temporaryName_.clear();
                raiseSystemError("cannot replace " + destination, error);
            }
        }
    }
    if (!placed_) {
        if (::rename(temporaryName_.c_str(), destination.c_str()) != 0)
            raiseSystemError("cannot replace " + destination, errno);
        placed_ = true;
    }
    removal_.release();
    // The new name reaches the disk with the directory.
    const FileHandle parent(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.valid())
        ::fsync(parent.get());
}

}  // namespace kelvora
