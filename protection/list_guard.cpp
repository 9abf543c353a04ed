/*
 * Takes a snapshot of the list when constructed and later compares the disk with it. The snapshot,
 * exported_ and access_, is not taken again, while protectedFiles() and changeSinceExport() look
 * the paths up afresh on each call. The list is reached through symlinks; the backup is looked at
 * without following one.
 */
#include "protection/list_guard.h"

#include <utility>

namespace kelvora {

namespace {

std::optional<struct stat> statusOf(const std::string& path, bool followLinks) {
    struct stat status {};
    // An empty path, a missing file and a failed lookup all give the same answer: nothing.
    if (path.empty() ||
        (followLinks ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0)
        return std::nullopt;
    return status;
}

/// The access of the list at `path`, when it was there to be exported and can be read.
std::optional<FileAccess> readableAccess(const std::string& path, bool exported) {
    if (!exported)
        return std::nullopt;
    SystemResult<FileAccess> access = FileAccess::at(path);
    if (!access.ok())
        return std::nullopt;
    return std::move(access).value();
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

// Members initialise in the order the class declares them: exported_ needs listPath_, and access_
// needs exported_, so the fields must not be reordered.
ListGuard::ListGuard(std::string listPath, ListBackup backup)
    : listPath_(std::move(listPath)),
      backup_(std::move(backup)),
      exported_(statusOf(listPath_, true)),
      access_(readableAccess(listPath_, exported_.has_value())) {}

std::vector<FileIdentity> ListGuard::protectedFiles() const {
    std::vector<FileIdentity> files;
    for (const auto& status : {statusOf(listPath_, true), statusOf(backup_.path, false)}) {
        if (status)
            files.push_back(FileIdentity::of(*status));
    }
    return files;
}

std::optional<ListBackup> ListGuard::backup() const {
    if (backup_.path.empty())
        return std::nullopt;
    return backup_;
}

std::optional<std::string> ListGuard::changeSinceExport() const {
    if (!exported_)
        return std::nullopt;
    const std::optional<struct stat> now = statusOf(listPath_, true);
    // A list that has vanished counts as replaced.
    if (!now || FileIdentity::of(*now) != FileIdentity::of(*exported_))
        return "was replaced by another file since it was exported";
    // A rewrite that leaves the size at, say, 100 bytes still shows through a new modification
    // time, compared to the nanosecond.
    if (now->st_size != exported_->st_size || !sameTime(now->st_mtim, exported_->st_mtim))
        return "was changed since it was exported";
    return std::nullopt;
}

}  // namespace kelvora
