#include "replacement/atomic_replacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/system_io.h"

namespace kelvora {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

/// A nameless file can be given a name without a privilege only through its entry in /proc.
bool namelessFilesCanBeNamed() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

/// File systems without nameless files refuse O_TMPFILE in one of these ways.
bool refusesNamelessFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

/// The hidden name a new file has beside its destination while it is written, its last six
/// letters to be made unique.
std::string hiddenNamePattern(const std::string& folder) {
    return folder + "/.kelvora-new-XXXXXX";
}

ReplacementError failed(ReplacementError::Step step, int error) {
    return {step, error};
}

/// Renames `from` to `to` only while `to` is free: 0, or -1 with errno (EEXIST when it is
/// taken). Where the file system cannot rename that way, a hard link, which never replaces,
/// takes the name instead.
int renameToFreeName(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

}  // namespace

AtomicReplacement::~AtomicReplacement() {
    removeTemporary();
}

void AtomicReplacement::removeTemporary() {
    if (!temporaryName_.empty())
        ::unlink(temporaryName_.c_str());
    temporaryName_.clear();
    removal_.release();
}

ReplacementError AtomicReplacement::create(const std::string& destination, mode_t mode) {
    destination_ = destination;
    folder_ = folderOf(destination);
    if (namelessFilesCanBeNamed()) {
        file_ = FileHandle(retryOnInterrupt(
            [&] { return ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode); }));
        if (file_.valid())
            return {};
        if (!refusesNamelessFiles(errno))
            return failed(ReplacementError::Step::Create, errno);
    }
    std::string name = hiddenNamePattern(folder_);
    file_ = FileHandle(removal_.createWatched(name, mode));
    if (!file_.valid())
        return failed(ReplacementError::Step::Create, errno);
    temporaryName_ = name;
    return {};
}

int AtomicReplacement::nameNameless() {
    const std::string handlePath = "/proc/self/fd/" + std::to_string(file_.get());
    std::string name = hiddenNamePattern(folder_);
    const int result = removal_.createWatched(name, [&](const char* path) {
        return ::linkat(AT_FDCWD, handlePath.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
    });
    if (result == 0)
        temporaryName_ = name;
    return result;
}

ReplacementError AtomicReplacement::commit() {
    return place(Existing::Replace);
}

ReplacementError AtomicReplacement::commitNew() {
    return place(Existing::Keep);
}

ReplacementError AtomicReplacement::place(Existing existing) {
    if (retryOnInterrupt([&] { return ::fsync(file_.get()); }) != 0)
        return failed(ReplacementError::Step::Sync, errno);
    if (temporaryName_.empty() && nameNameless() != 0)
        return failed(ReplacementError::Step::Place, errno);
    const int placed = existing == Existing::Replace
                           ? ::rename(temporaryName_.c_str(), destination_.c_str())
                           : renameToFreeName(temporaryName_.c_str(), destination_.c_str());
    if (placed != 0) {
        const int error = errno;
        removeTemporary();
        return failed(ReplacementError::Step::Place, error);
    }
    temporaryName_.clear();
    removal_.release();
    const FileHandle folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced at all (EINVAL) has no more to force.
    if (folder.valid() && retryOnInterrupt([&] { return ::fsync(folder.get()); }) != 0 &&
        errno != EINVAL)
        return failed(ReplacementError::Step::SyncFolder, errno);
    return {};
}

}  // namespace kelvora
