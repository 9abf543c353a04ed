#include "protection/list_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "core/failure.h"
#include "core/os_error.h"
#include "core/system_io.h"
#include "protection/list_guard.h"
#include "protection/regular_file.h"
#include "replacement/file_attributes.h"

namespace kelvora {

namespace {

constexpr int maxSymlinkHops = 40;

/// The file that `path` names once symlinks of its last component are followed; it need not
/// exist.
std::string followSymlinks(std::string path, const std::string& givenName) {
    for (int hop = 0; hop < maxSymlinkHops; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        std::vector<char> link(PATH_MAX);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            raiseOsError(FileOperation::OpenRecord, errno, givenName);
        const std::string target(link.data(), static_cast<std::size_t>(length));
        path = target.starts_with('/') ? target : folderOf(path) + "/" + target;
    }
    raiseOsError(FileOperation::OpenRecord, ELOOP, givenName);
}

/// Copies the bytes of `from` between `begin` and `end` to the same places in `to`; raises the
/// code of the read or the write that failed on the list named `givenName`.
void copyRange(int from, int to, off_t begin, off_t end, const std::string& givenName) {
    constexpr std::size_t block = std::size_t{1} << 16;
    std::vector<char> buffer(block);
    for (off_t at = begin; at < end;) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<off_t>(end - at, block));
        const SystemResult<std::size_t> got = readRetrying(from, buffer.data(), wanted, at);
        if (!got.ok())
            raiseOsError(FileOperation::Read, got.error(), givenName);
        if (got.value() == 0)
            return;
        if (const int error =
                writeAll(to, std::string_view(buffer.data(), got.value()), at).error())
            raiseOsError(FileOperation::Write, error, givenName);
        at += static_cast<off_t>(got.value());
    }
}

/// Forces the folder at `path` to the disk; a folder that cannot be synced at all (EINVAL) has
/// nothing to force.
SystemResult<> syncFolder(const std::string& path) {
    const FileHandle folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return lastSystemError();
    const SystemResult<int> synced = systemCall([&] { return ::fsync(folder.get()); });
    if (!synced.ok() && synced.error() != EINVAL)
        return synced.failure();
    return {};
}

}  // namespace

ListReplacement::ListReplacement(const std::string& listPath, std::string givenName,
                                 const ListGuard* guard, std::optional<ListBackup> backup)
    : givenName_(std::move(givenName)),
      target_(followSymlinks(listPath, givenName_)),
      guard_(guard),
      backup_(std::move(backup)) {
    requireUnchanged();
    // A list that may not be written is not replaced either. Open for writing too, it is the very
    // file the in-place road rewrites.
    const SystemResult<int> old = openRegularFile(target_, O_RDWR, givenName_);
    if (!old.ok() && old.error() != ENOENT)
        raiseOsError(FileOperation::OpenRecord, old.error(), givenName_);
    old_ = FileHandle(old.valueOr(-1));
    // Private while it is written when it is to take over a list's permissions; a new list
    // gets the permissions any new file gets.
    if (const ReplacementError error = replacement_.create(target_, old_.valid() ? 0600 : 0666))
        raiseReplacementError(error);
}

void ListReplacement::raiseReplacementError(const ReplacementError& error) const {
    raiseOsError(error.step == ReplacementError::Step::Create ? FileOperation::OpenRecord
                                                              : FileOperation::Write,
                 error.error, givenName_);
}

void ListReplacement::requireUnchanged() const {
    if (guard_ == nullptr)
        return;
    if (const std::optional<std::string> change = guard_->changeSinceExport())
        refuseWithReason(ErrorCode::PermissionDenied, givenName_, *change);
}

void ListReplacement::copyRest(off_t keptFrom) {
    struct stat status {};
    if (!old_.valid())
        return;
    if (::fstat(old_.get(), &status) != 0)
        raiseOsError(FileOperation::Read, errno, givenName_);
    copyRange(old_.get(), handle(), keptFrom, status.st_size, givenName_);
}

ListReplacement::Road ListReplacement::chooseRoad() {
    struct stat list {};
    if (!old_.valid())
        return Road::Rename;
    if (::fstat(old_.get(), &list) != 0)
        raiseOsError(FileOperation::Read, errno, givenName_);
    if (list.st_nlink > 1)
        return Road::InPlace;
    // Who may not give the file away may still give it the list's group; what is not allowed
    // leaves the new file this user's, and the list is then rewritten where it is.
    if (::fchown(handle(), list.st_uid, list.st_gid) != 0 &&
        ::fchown(handle(), static_cast<uid_t>(-1), list.st_gid) != 0)
        return Road::InPlace;
    struct stat made {};
    if (::fstat(handle(), &made) != 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
    return made.st_uid == list.st_uid && made.st_gid == list.st_gid ? Road::Rename : Road::InPlace;
}

void ListReplacement::rewriteInPlace() {
    if (!backup_)
        refuseWithReason(ErrorCode::PathFileAccessError, givenName_,
                         "cannot be rewritten in place without a backup");
    requireUnchanged();
    // The backup holds every record from here on, on the disk, before a byte of the list moves.
    const FileHandle backup = openVerifiedBackup(old_.get(), givenName_, *backup_);
    if (retryOnInterrupt([&] { return ::fsync(backup.get()); }) != 0)
        raiseOsError(FileOperation::Write, errno, backup_->givenName);
    if (const int error = syncFolder(folderOf(backup_->path)).error())
        raiseOsError(FileOperation::Write, error, backup_->givenName);
    struct stat list {};
    struct stat contents {};
    if (::fstat(old_.get(), &list) != 0 || ::fstat(handle(), &contents) != 0)
        raiseOsError(FileOperation::Read, errno, givenName_);
    copyRange(handle(), old_.get(), 0, contents.st_size, givenName_);
    if (retryOnInterrupt([&] { return ::ftruncate(old_.get(), contents.st_size); }) != 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
    // Writing takes away the set-user and set-group bits of a writer that may not keep them; the
    // list's owner puts them back. Another user's list keeps them only for a privileged writer.
    if (list.st_uid == ::geteuid() && ::fchmod(old_.get(), list.st_mode & 07777) != 0) {
        const int error = errno;
        if (!isUnmakeableChange(error, old_.get()))
            raiseOsError(FileOperation::Write, error, givenName_);
    }
    if (retryOnInterrupt([&] { return ::fsync(old_.get()); }) != 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
}

ListReplacement::Road ListReplacement::replaceList(off_t keptFrom) {
    copyRest(keptFrom);
    const Road road = chooseRoad();
    if (road == Road::InPlace) {
        rewriteInPlace();
        return road;
    }
    if (old_.valid()) {
        if (const int error = carryOverAttributes(old_.get(), handle()).error())
            raiseOsError(FileOperation::Write, error, givenName_);
    }
    requireUnchanged();
    if (const ReplacementError error = replacement_.commit())
        raiseReplacementError(error);
    return road;
}

}  // namespace kelvora
