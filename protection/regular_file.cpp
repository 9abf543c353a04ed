/*
 * Opens files only when they are regular, and turns the refusals into the program's errors.
 * openRegular() reports failures as system codes; openRegularFile() hands these to
 * refuseIrregularOpen(), which raises for links, directories and other irregular files but returns
 * for the rest. Callers must therefore still handle a failed result, such as ENOENT.
 */
#include "protection/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/failure.h"
#include "core/system_io.h"

namespace kelvora {

namespace {

/// What openRegular() answers for a file that is not regular.
SystemError irregularError(const struct stat& status) {
    // refuseIrregularOpen() tells the two codes apart, so they must change together.
    return {S_ISDIR(status.st_mode) ? EISDIR : ENXIO};
}

}  // namespace

bool isIrregularFile(const std::string& path) {
    struct stat status {};
    // Symlinks are followed, and a path that cannot be looked up is not called irregular.
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

SystemResult<int> openRegular(const std::string& path, int flags, Links links, mode_t mode) {
    // Looked at before the open too: opening a FIFO for writing fails or waits for a reader, and
    // opening a device can act on it.
    struct stat before {};
    const bool follow = links == Links::Follow;
    // A failed lookup is not final: the file may be about to be created, and otherwise the open
    // reports the error.
    if ((follow ? ::stat(path.c_str(), &before) : ::lstat(path.c_str(), &before)) == 0) {
        if (S_ISLNK(before.st_mode))
            return SystemError{ELOOP};
        if (!S_ISREG(before.st_mode))
            return irregularError(before);
    }
    const SystemResult<int> opened = systemCall([&] {
        // The name may change after the look above: O_NONBLOCK keeps a FIFO from stalling the
        // open, and O_NOFOLLOW makes a new symlink fail with ELOOP.
        return ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW),
                      mode);
    });
    if (!opened.ok())
        return opened;
    // The type is checked again on the descriptor, since the earlier look was at the name.
    struct stat status {};
    if (::fstat(opened.value(), &status) != 0 || !S_ISREG(status.st_mode)) {
        const SystemError error =
            S_ISREG(status.st_mode) ? lastSystemError() : irregularError(status);
        ::close(opened.value());
        return error;
    }
    return opened;
}

SystemResult<int> openRegularFile(const std::string& path, int flags, const std::string& givenName,
                                  Links links, mode_t mode) {
    const SystemResult<int> opened = openRegular(path, flags, links, mode);
    if (!opened.ok())
        refuseIrregularOpen(path, opened.error(), givenName, links);
    return opened;
}

void refuseIrregularOpen(const std::string& path, int error, const std::string& givenName,
                         Links links) {
    struct stat status {};
    const bool present = ::lstat(path.c_str(), &status) == 0;
    // ELOOP can also come from links in the folder part of the path, so the last component itself
    // must prove to be a symlink.
    if (error == ELOOP && links == Links::Refuse && present && S_ISLNK(status.st_mode))
        refuseWithReason(ErrorCode::PathFileAccessError, givenName, "is a symbolic link");
    // A directory's refusal carries the system's own reason.
    if (error == EISDIR)
        throwFailure(ErrorCode::PathFileAccessError, EISDIR, givenName);
    if (error == ENXIO && present && !S_ISREG(status.st_mode))
        throwFailure(ErrorCode::PathFileAccessError, 0, givenName);
}

void requireRegularForCommand(const ResolvedName& name) {
    // A name with no disk path passes, and so does a missing file, which the command may yet
    // create.
    const std::optional<std::string> path = name.readBy(NameReading::Command).diskPath();
    if (path && isIrregularFile(*path))
        refuseWithReason(ErrorCode::PathFileAccessError, name.given(), "is not a regular file");
}

}  // namespace kelvora
