#include "protection/list_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

ListReplacement::ListReplacement(const std::string& listPath, std::string givenName,
                                 const ListGuard* guard)
    : givenName_(std::move(givenName)),
      target_(followSymlinks(listPath, givenName_)),
      guard_(guard) {
    requireUnchanged();
    old_ = FileHandle(openRegularFile(target_, O_RDONLY, givenName_));
    if (!old_.valid() && errno != ENOENT)
        raiseOsError(FileOperation::OpenRecord, errno, givenName_);
    // A list that may not be written is not replaced either.
    if (old_.valid() && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        raiseOsError(FileOperation::OpenRecord, errno, givenName_);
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
    if (::lseek(handle(), keptFrom, SEEK_SET) < 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
    constexpr std::size_t block = std::size_t{1} << 16;
    std::vector<char> buffer(block);
    for (off_t at = keptFrom; at < status.st_size;) {
        const long long got = readRetrying(old_.get(), buffer.data(), buffer.size(), at);
        if (got < 0)
            raiseOsError(FileOperation::Read, static_cast<int>(-got), givenName_);
        if (got == 0)
            break;
        if (const int error =
                writeAll(handle(), std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            raiseOsError(FileOperation::Write, error, givenName_);
        at += got;
    }
}

void ListReplacement::replaceList(off_t keptFrom) {
    copyRest(keptFrom);
    if (old_.valid()) {
        if (const int error = carryOverAttributes(old_.get(), handle()))
            raiseOsError(FileOperation::Write, error, givenName_);
    }
    requireUnchanged();
    if (const ReplacementError error = replacement_.commit())
        raiseReplacementError(error);
}

}  // namespace kelvora
