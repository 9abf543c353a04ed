#include "files/list_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "core/failure.h"
#include "files/os_error.h"
#include "files/regular_file.h"

namespace kelvora {

namespace {

constexpr int maxSymlinkHops = 40;

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
        path = target.starts_with('/') ? target : directoryOf(path) + "/" + target;
    }
    raiseOsError(FileOperation::OpenRecord, ELOOP, givenName);
}

/// Runs `claim(name)` on hidden names in `directory` until one is free; returns the name it
/// claimed, or raises `operation`'s code for the first other refusal, naming `givenName`.
template <typename Claim>
std::string claimHiddenName(const std::string& directory, FileOperation operation,
                            const std::string& givenName, Claim claim) {
    for (unsigned attempt = 0;; ++attempt) {
        std::string name = directory + "/.kelvora-list-" + std::to_string(::getpid()) + "-" +
                           std::to_string(attempt);
        if (claim(name))
            return name;
        if (errno != EEXIST || attempt == 1000)
            raiseOsError(operation, errno, givenName);
    }
}

}  // namespace

ListReplacement::ListReplacement(const std::string& listPath, std::string givenName)
    : givenName_(std::move(givenName)),
      target_(followSymlinks(listPath, givenName_)),
      directory_(directoryOf(target_)) {
    old_ = FileHandle(openRegularFile(target_, O_RDONLY, givenName_));
    if (!old_.valid() && errno != ENOENT)
        raiseOsError(FileOperation::OpenRecord, errno, givenName_);
    // A list that may not be written is not replaced either.
    if (old_.valid() && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
        raiseOsError(FileOperation::OpenRecord, errno, givenName_);
    // Private while it is written when it is to take over a list's permissions; a new list
    // gets the permissions any new file gets.
    const mode_t mode = old_.valid() ? 0600 : 0666;
    file_ = FileHandle(retryOnInterrupt(
        [&] { return ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode); }));
    if (file_.valid())
        return;
    // File systems without nameless files refuse in one of these ways.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        raiseOsError(FileOperation::OpenRecord, errno, givenName_);
    temporaryName_ = claimHiddenName(
        directory_, FileOperation::OpenRecord, givenName_, [&](const std::string& name) {
            file_ = FileHandle(retryOnInterrupt(
                [&] { return ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode); }));
            return file_.valid();
        });
}

ListReplacement::~ListReplacement() {
    if (!temporaryName_.empty())
        ::unlink(temporaryName_.c_str());
}

void ListReplacement::copyRest(off_t keptFrom) {
    struct stat status {};
    if (!old_.valid())
        return;
    if (::fstat(old_.get(), &status) != 0)
        raiseOsError(FileOperation::Read, errno, givenName_);
    constexpr std::size_t block = std::size_t{1} << 16;
    std::vector<char> buffer(block);
    for (off_t at = keptFrom; at < status.st_size;) {
        const ssize_t got =
            retryOnInterrupt([&] { return ::pread(old_.get(), buffer.data(), buffer.size(), at); });
        if (got < 0)
            raiseOsError(FileOperation::Read, errno, givenName_);
        if (got == 0)
            break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t count = retryOnInterrupt([&] {
                return ::pwrite(file_.get(), buffer.data() + written,
                                static_cast<std::size_t>(got - written), at + written);
            });
            if (count < 0)
                raiseOsError(FileOperation::Write, errno, givenName_);
            if (count == 0)
                throwFailure(ErrorCode::DiskFull, 0, givenName_);
            written += count;
        }
        at += got;
    }
}

void ListReplacement::takeOverAttributes() {
    struct stat status {};
    if (!old_.valid())
        return;
    if (::fstat(old_.get(), &status) != 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
    // The owner first: changing it clears the set-user and set-group bits. Who may not give the
    // file away may still give it the list's group; what is not allowed stays as it is.
    if (::fchown(file_.get(), status.st_uid, status.st_gid) != 0) {
        if (errno != EPERM)
            raiseOsError(FileOperation::Write, errno, givenName_);
        if (::fchown(file_.get(), static_cast<uid_t>(-1), status.st_gid) != 0 && errno != EPERM)
            raiseOsError(FileOperation::Write, errno, givenName_);
    }
    if (::fchmod(file_.get(), status.st_mode & 07777) != 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
}

void ListReplacement::linkNameless() {
    const std::string handlePath = "/proc/self/fd/" + std::to_string(file_.get());
    temporaryName_ =
        claimHiddenName(directory_, FileOperation::Write, givenName_, [&](const std::string& name) {
            // Linking by the handle itself needs a privilege; its name in /proc does not.
            return ::linkat(file_.get(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
                   ::linkat(AT_FDCWD, handlePath.c_str(), AT_FDCWD, name.c_str(),
                            AT_SYMLINK_FOLLOW) == 0;
        });
}

void ListReplacement::replaceList(off_t keptFrom) {
    copyRest(keptFrom);
    takeOverAttributes();
    if (retryOnInterrupt([&] { return ::fsync(file_.get()); }) != 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
    if (temporaryName_.empty())
        linkNameless();
    if (::rename(temporaryName_.c_str(), target_.c_str()) != 0)
        raiseOsError(FileOperation::Write, errno, givenName_);
    temporaryName_.clear();
    // The rename reaches the disk with the folder; the list is complete either way.
    const FileHandle folder(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}

}  // namespace kelvora
