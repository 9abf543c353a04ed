#include "protection/own_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/failure.h"
#include "core/system_io.h"
#include "protection/regular_file.h"
#include "replacement/atomic_replacement.h"

namespace kelvora {

namespace {

/// The folder refuses this user a new entry in place of another user's file.
bool refusesReplacement(int error) {
    return error == EPERM || error == EACCES;
}

OwnFile opened(int fd) {
    return {fd, std::nullopt};
}

OwnFile failed(int error) {
    return {SystemError{error}, std::nullopt};
}

OwnFile refused(uid_t owner) {
    return {SystemError{EACCES}, owner};
}

/// Puts a new, empty file of this user's with permission bits `mode` in the place of the file at
/// `path`, which belongs to `owner`, and returns it open for reading and writing.
OwnFile replaceForeignFile(const std::string& path, mode_t mode, uid_t owner) {
    AtomicReplacement replacement;
    if (const ReplacementError error = replacement.create(path, mode))
        return refusesReplacement(error.error) ? refused(owner) : failed(error.error);
    if (const ReplacementError error = replacement.commit()) {
        if (error.step == ReplacementError::Step::Place && refusesReplacement(error.error))
            return refused(owner);
        return failed(error.error);
    }
    const SystemResult<int> duplicate =
        systemCall([&] { return ::fcntl(replacement.fd(), F_DUPFD_CLOEXEC, 0); });
    if (!duplicate.ok())
        return failed(duplicate.error());
    return opened(duplicate.value());
}

}  // namespace

std::string ownerWords(uid_t owner) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    const std::string number = "uid " + std::to_string(owner);
    if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return number;
    return "user " + std::string(found->pw_name) + " (" + number + ")";
}

std::string unreplaceableReason(uid_t owner) {
    return "belongs to " + ownerWords(owner) +
           ", and this run may not put a file of its own in its place";
}

std::optional<uid_t> unreplaceableOwner(const std::string& path) {
    struct stat file {};
    struct stat folder {};
    const uid_t user = ::geteuid();
    if (::lstat(path.c_str(), &file) != 0 || file.st_uid == user ||
        ::stat(folderOf(path).c_str(), &folder) != 0)
        return std::nullopt;
    // The privileged user may replace anything; others may not replace another user's file in
    // a sticky folder that is not theirs.
    const bool sticky = (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != user && user != 0;
    if (sticky || ::faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return file.st_uid;
    return std::nullopt;
}

OwnFile openOwnFile(const std::string& path, int flags, mode_t mode) {
    const uid_t user = ::geteuid();
    struct stat status {};
    const SystemResult<int> file = openRegular(path, flags, Links::Refuse, mode);
    if (file.ok()) {
        const int fd = file.value();
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            return failed(error);
        }
        if (status.st_uid == user)
            return opened(fd);
        // Opened, never written.
        ::close(fd);
        return replaceForeignFile(path, mode, status.st_uid);
    }
    const int error = file.error();
    // Another user's file this user may not even open for writing gives way all the same.
    if ((error == EACCES || error == EPERM) && ::lstat(path.c_str(), &status) == 0 &&
        S_ISREG(status.st_mode) && status.st_uid != user)
        return replaceForeignFile(path, mode, status.st_uid);
    return failed(error);
}

SystemResult<int> openOwnFileForProgram(const std::string& path, int flags,
                                        const std::string& givenName, mode_t mode) {
    const OwnFile own = openOwnFile(path, flags, mode);
    if (own.refusedOwner)
        refuseWithReason(ErrorCode::PathFileAccessError, givenName,
                         unreplaceableReason(*own.refusedOwner));
    if (!own.file.ok())
        refuseIrregularOpen(path, own.file.error(), givenName, Links::Refuse);
    return own.file;
}

}  // namespace kelvora
