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

/// Renames `from` to `to`, replacing what has that name.
SystemResult<> renameOver(const char* from, const char* to) {
    if (::rename(from, to) != 0)
        return lastSystemError();
    return {};
}

/// Renames `from` to `to` only while `to` is free; fails with EEXIST when it is taken. Where the
/// file system cannot rename that way, a hard link, which never replaces, takes the name instead.
SystemResult<> renameToFreeName(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return lastSystemError();
    if (::link(from, to) != 0)
        return lastSystemError();
    ::unlink(from);
    return {};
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
        const SystemResult<int> opened = systemCall(
            [&] { return ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
        if (opened.ok()) {
            file_ = FileHandle(opened.value());
            return {};
        }
        if (!refusesNamelessFiles(opened.error()))
            return failed(ReplacementError::Step::Create, opened.error());
    }
    std::string name = hiddenNamePattern(folder_);
    const SystemResult<int> created = removal_.createWatched(name, mode);
    if (!created.ok())
        return failed(ReplacementError::Step::Create, created.error());
    file_ = FileHandle(created.value());
    temporaryName_ = name;
    return {};
}

SystemResult<> AtomicReplacement::nameNameless() {
    const std::string handlePath = "/proc/self/fd/" + std::to_string(file_.get());
    std::string name = hiddenNamePattern(folder_);
    const SystemResult<int> linked = removal_.createWatched(name, [&](const char* path) {
        return systemCall([&] {
            return ::linkat(AT_FDCWD, handlePath.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
        });
    });
    if (!linked.ok())
        return linked.failure();
    temporaryName_ = name;
    return {};
}

ReplacementError AtomicReplacement::commit() {
    return place(Existing::Replace);
}

ReplacementError AtomicReplacement::commitNew() {
    return place(Existing::Keep);
}

ReplacementError AtomicReplacement::place(Existing existing) {
    if (const SystemResult<int> synced = systemCall([&] { return ::fsync(file_.get()); });
        !synced.ok())
        return failed(ReplacementError::Step::Sync, synced.error());
    if (temporaryName_.empty()) {
        if (const SystemResult<> named = nameNameless(); !named.ok())
            return failed(ReplacementError::Step::Place, named.error());
    }
    const SystemResult<> placed =
        existing == Existing::Replace
            ? renameOver(temporaryName_.c_str(), destination_.c_str())
            : renameToFreeName(temporaryName_.c_str(), destination_.c_str());
    if (!placed.ok()) {
        removeTemporary();
        return failed(ReplacementError::Step::Place, placed.error());
    }
    temporaryName_.clear();
    removal_.release();
    const FileHandle folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened or synced at all (EINVAL) has no more to force.
    if (folder.valid()) {
        const SystemResult<int> synced = systemCall([&] { return ::fsync(folder.get()); });
        if (!synced.ok() && synced.error() != EINVAL)
            return failed(ReplacementError::Step::SyncFolder, synced.error());
    }
    return {};
}

}  // namespace kelvora
