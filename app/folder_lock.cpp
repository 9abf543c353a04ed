#include "app/folder_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/system_io.h"
#include "protection/file_identity.h"
#include "protection/own_file.h"
#include "protection/regular_file.h"

namespace kelvora {

namespace {

/// A lock of `type` over the whole file, however long it grows.
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return FileIdentity::of(one) == FileIdentity::of(other);
}

}  // namespace

FolderLock::FolderLock(const std::string& folder) : path_(folder + "/" + std::string(fileName)) {
    // No signal between the making of the lock file and the hook that removes it.
    const HookSignalsHeld held;
    while (!tryOnce()) {
    }
    if (state_ == State::Held)
        removal_.emplace(removeOnSignal, this);
}

FolderLock::~FolderLock() {
    if (fd_ < 0)
        return;
    removeName();
    removal_.reset();
    ::close(fd_);
}

void FolderLock::removeName() const {
    // Removed while still locked, and only while the name leads to this file: a run that opened
    // it meanwhile finds it nameless once it has the lock, and takes the lock again.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && sameFile(held, named))
        ::unlink(path_.c_str());
}

void FolderLock::removeOnSignal(SignalMoment, void* data) {
    static_cast<const FolderLock*>(data)->removeName();
}

std::string FolderLock::refusal(const std::string& folder) const {
    const std::string file(fileName);
    if (state_ == State::HeldElsewhere)
        return "kelvora: another run holds the lock of the folder '" + folder + "' (" + file +
               ")\n";
    return "kelvora: cannot lock the folder '" + folder + "': " + file + ": " + reason_ + "\n";
}

bool FolderLock::tryOnce() {
    // Opened for writing: a write lock needs it, and so only a user who may write can hold one.
    const SystemResult<int> file = openRegular(path_, O_WRONLY | O_CREAT, Links::Refuse, 0600);
    if (!file.ok()) {
        const int error = file.error();
        struct stat status {};
        if (error == ELOOP)
            refuse("is a symbolic link");
        else if (error == EISDIR || error == ENXIO)
            refuse("is not a regular file");
        else if (::lstat(path_.c_str(), &status) == 0 && status.st_uid != ::geteuid())
            refuse("belongs to " + ownerWords(status.st_uid));
        else
            refuse(std::strerror(error));
        return true;
    }
    const int fd = file.value();
    struct stat opened {};
    struct flock lock = wholeFile(F_WRLCK);
    if (::fstat(fd, &opened) != 0) {
        refuse(std::strerror(errno));
    } else if (opened.st_uid != ::geteuid()) {
        // Another user's file, which may not hold this user's lock.
        refuse("belongs to " + ownerWords(opened.st_uid));
    } else if (retryOnInterrupt([&] { return ::fcntl(fd, F_OFD_SETLK, &lock); }) != 0) {
        const int error = errno;
        struct flock holder = wholeFile(F_WRLCK);
        if (error != EAGAIN && error != EACCES)
            refuse(std::strerror(error));
        else if (::fcntl(fd, F_OFD_GETLK, &holder) == 0 && holder.l_type == F_RDLCK)
            // A run takes a write lock: a read lock is no run's.
            refuse("another process holds a read lock on it");
        else
            state_ = State::HeldElsewhere;
    } else {
        // A run that ended meanwhile removed the name of the file opened here: a lock on a file
        // without its name keeps no one out.
        struct stat named {};
        if (::lstat(path_.c_str(), &named) != 0 || !sameFile(opened, named)) {
            ::close(fd);
            return false;
        }
        fd_ = fd;
        state_ = State::Held;
        return true;
    }
    ::close(fd);
    return true;
}

void FolderLock::refuse(std::string reason) {
    state_ = State::Refused;
    reason_ = std::move(reason);
}

}  // namespace kelvora
