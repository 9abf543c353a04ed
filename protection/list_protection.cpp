/*
 * Applies the list's rules to the files a run opens, writes and replaces. Two pieces of state
 * carry them: guard_, set by guardList(), and written_, filled by noteWritten() and checked by
 * requireAsWritten(). Without a guard, the queries answer with nothing and replacementOf() passes
 * a null guard, so no comparison with an export takes place.
 */
#include "protection/list_protection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/os_error.h"
#include "protection/list_guard.h"
#include "protection/list_replacement.h"
#include "protection/regular_file.h"
#include "protection/write_target_check.h"

namespace kelvora {

// Defined here because guard_ points to a type the header only declares; destroying it needs the
// full ListGuard.
ListProtection::ListProtection() = default;
ListProtection::~ListProtection() = default;

void ListProtection::guardList(const ResolvedName& listFile, const ResolvedName& backup) {
    // Dropped first, so that a list without a disk path does not leave the previous list's guard
    // in force.
    guard_.reset();
    const std::optional<std::string> listPath = listFile.diskPath();
    if (!listPath)
        return;
    // A backup without a disk path is stored with an empty one, which ListGuard::backup() turns
    // into nothing.
    guard_ = std::make_unique<ListGuard>(
        *listPath, ListBackup{backup.diskPath().value_or(""), backup.given()});
}

std::vector<FileIdentity> ListProtection::protectedFiles() const {
    return guard_ ? guard_->protectedFiles() : std::vector<FileIdentity>{};
}

std::optional<FileAccess> ListProtection::listAccess() const {
    return guard_ ? guard_->access() : std::nullopt;
}

std::unique_ptr<ListReplacement> ListProtection::replacementOf(const ResolvedName& name) const {
    // The replacement keeps a plain pointer to the guard, so it must be finished with before
    // guardList() runs again or this object is destroyed.
    return std::make_unique<ListReplacement>(name.requirePath(), name.given(), guard_.get(),
                                             guard_ ? guard_->backup() : std::nullopt);
}

void ListProtection::admitOutput(int fd, const std::string& givenName,
                                 std::span<const FileIdentity> openFiles,
                                 const std::optional<FileAccess>& access) const {
    struct stat status {};
    // The checks below use the open descriptor, so they judge the file that will be written even
    // if its name has since moved.
    if (::fstat(fd, &status) != 0)
        raiseOsError(FileOperation::OpenTextOutput, errno, givenName);
    // Nothing has been written yet: the output's old contents go only at its first write-out.
    if (isOneOf(status, protectedFiles()))
        refuseWithReason(ErrorCode::PathFileAccessError, givenName, std::string(protectedRefusal));
    if (isOneOf(status, openFiles))
        refuseWithReason(ErrorCode::PathFileAccessError, givenName,
                         "is a file already open under another name");
    // Written in place, a file with other names would change under all of them.
    if (status.st_nlink > 1)
        refuseWithReason(ErrorCode::PathFileAccessError, givenName, std::string(otherNamesRefusal));
    // Comes after every refusal, so a refused file keeps its permissions. The mask drops the file
    // type and special bits: a mode of 0100644 is passed as 0644.
    if (access) {
        if (const int error = giveAccess(fd, *access, status.st_mode & 0777).error())
            raiseOsError(FileOperation::Write, error, givenName);
    }
}

void ListProtection::giveAccessOf(const ResolvedName& listFile, const ResolvedName& name) const {
    const std::optional<std::string> listPath = listFile.diskPath();
    const std::optional<std::string> path = name.diskPath();
    if (!listPath || !path)
        return;
    const SystemResult<FileAccess> access = FileAccess::at(*listPath);
    // A failed open becomes the invalid handle -1, which the test below turns into a quiet return.
    const FileHandle file(openRegular(*path, O_RDONLY, Links::Refuse).valueOr(-1));
    struct stat status {};
    // Another user's file is hers to keep as it is.
    if (!access.ok() || !file.valid() || ::fstat(file.get(), &status) != 0 ||
        status.st_uid != ::geteuid())
        return;
    if (const int error = giveAccess(file.get(), access.value(), status.st_mode & 0777).error())
        raiseOsError(FileOperation::Write, error, name.given());
}

void ListProtection::noteWritten(const std::string& canonical, const struct stat& left) {
    // A later close under the same canonical name overwrites the earlier state, so only the last
    // one counts.
    written_[canonical] = FileState::of(left);
}

void ListProtection::requireAsWritten(const std::string& canonical, int fd,
                                      const std::string& givenName) const {
    const auto written = written_.find(canonical);
    struct stat status {};
    // A name this run has not noted passes; for a noted one, a failed fstat counts as a change.
    if (written != written_.end() &&
        (::fstat(fd, &status) != 0 || FileState::of(status) != written->second))
        refuseWithReason(ErrorCode::PathFileAccessError, givenName,
                         "is no longer the file this run wrote: another file was put in its "
                         "place, or it was changed, since");
}

}  // namespace kelvora
