#include "replacement/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace kelvora {

namespace {

/// Reads a list or value of unknown size with `call(buffer, size)`, growing the buffer while the
/// value grows under it; the bytes, or nothing with errno set.
template <typename Call>
bool readGrowing(std::vector<char>& bytes, Call call) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return false;
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = call(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

/// The file system has no such attributes, or this user may not set this one (a security or
/// trusted attribute).
bool isUnsettableAttribute(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

int carryOverExtendedAttributes(int from, int to) {
    std::vector<char> names;
    if (!readGrowing(names, [&](char* buffer, std::size_t size) {
            return ::flistxattr(from, buffer, size);
        }))
        return isUnsettableAttribute(errno) ? 0 : errno;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        std::vector<char> value;
        if (!readGrowing(value, [&](char* buffer, std::size_t size) {
                return ::fgetxattr(from, name.c_str(), buffer, size);
            })) {
            // Gone meanwhile, or not readable by this user.
            if (errno == ENODATA || isUnsettableAttribute(errno))
                continue;
            return errno;
        }
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0 &&
            !isUnsettableAttribute(errno))
            return errno;
    }
    return 0;
}

}  // namespace

bool isUnmakeableChange(int error, int fd) {
    if (error == EPERM) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
    }
    return error == ENOSYS || error == EOPNOTSUPP;
}

int carryOverAttributes(int from, int to) {
    struct stat status {};
    if (::fstat(from, &status) != 0)
        return errno;
    // The owner first: changing it clears the set-user and set-group bits. Who may not give the
    // file away may still give it the list's group; what is not allowed stays as it is.
    if (::fchown(to, status.st_uid, status.st_gid) != 0) {
        if (!isUnmakeableChange(errno, to))
            return errno;
        if (::fchown(to, static_cast<uid_t>(-1), status.st_gid) != 0 &&
            !isUnmakeableChange(errno, to))
            return errno;
    }
    if (::fchmod(to, status.st_mode & 07777) != 0 && !isUnmakeableChange(errno, to))
        return errno;
    // After the mode: the access ACL sets the group bits to its mask again.
    return carryOverExtendedAttributes(from, to);
}

}  // namespace kelvora
