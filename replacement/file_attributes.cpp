#include "replacement/file_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/system_result.h"

namespace kelvora {

namespace {

/// Reads a list or value of unknown size with `call(buffer, size)`, growing the buffer while the
/// value grows under it: the bytes, or the failure.
template <typename Call>
SystemResult<std::vector<char>> readGrowing(Call call) {
    std::vector<char> bytes;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return lastSystemError();
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = call(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE)
            return lastSystemError();
    }
    return SystemError{ERANGE};
}

/// The file system has no such attributes, or this user may not set this one (a security or
/// trusted attribute).
bool isUnsettableAttribute(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

SystemResult<> carryOverExtendedAttributes(int from, int to) {
    const SystemResult<std::vector<char>> listed = readGrowing(
        [&](char* buffer, std::size_t size) { return ::flistxattr(from, buffer, size); });
    if (!listed.ok())
        return isUnsettableAttribute(listed.error()) ? SystemResult<>() : listed.failure();
    const std::vector<char>& names = listed.value();
    for (std::size_t at = 0; at < names.size();) {
        const std::string name(names.data() + at);
        at += name.size() + 1;
        const SystemResult<std::vector<char>> value =
            readGrowing([&](char* buffer, std::size_t size) {
                return ::fgetxattr(from, name.c_str(), buffer, size);
            });
        if (!value.ok()) {
            // Gone meanwhile, or not readable by this user.
            if (value.error() == ENODATA || isUnsettableAttribute(value.error()))
                continue;
            return value.failure();
        }
        if (::fsetxattr(to, name.c_str(), value.value().data(), value.value().size(), 0) != 0 &&
            !isUnsettableAttribute(errno))
            return lastSystemError();
    }
    return {};
}

}  // namespace

bool isUnmakeableChange(int error, int fd) {
    if (error == EPERM) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
    }
    return error == ENOSYS || error == EOPNOTSUPP;
}

SystemResult<> carryOverAttributes(int from, int to) {
    struct stat status {};
    if (::fstat(from, &status) != 0)
        return lastSystemError();
    // The owner first: changing it clears the set-user and set-group bits. Who may not give the
    // file away may still give it the list's group; what is not allowed stays as it is.
    // isUnmakeableChange() looks at the file itself: the failure is taken before it does.
    if (::fchown(to, status.st_uid, status.st_gid) != 0) {
        if (const SystemError refused = lastSystemError(); !isUnmakeableChange(refused.number, to))
            return refused;
        if (::fchown(to, static_cast<uid_t>(-1), status.st_gid) != 0) {
            if (const SystemError refused = lastSystemError();
                !isUnmakeableChange(refused.number, to))
                return refused;
        }
    }
    if (::fchmod(to, status.st_mode & 07777) != 0) {
        if (const SystemError refused = lastSystemError(); !isUnmakeableChange(refused.number, to))
            return refused;
    }
    // After the mode: the access ACL sets the group bits to its mask again.
    return carryOverExtendedAttributes(from, to);
}

}  // namespace kelvora
