#include "interpreter/copy_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "interpreter/command_error.h"
#include "interpreter/command_path.h"
#include "interpreter/file_copy.h"
#include "interpreter/file_descriptor.h"
#include "protection/copy_access.h"
#include "protection/file_identity.h"
#include "protection/regular_file.h"
#include "replacement/atomic_replacement.h"

namespace kelvora {

namespace {

mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// Raises the CommandError for a replacement step that failed.
void raiseReplacementError(const ReplacementError& error, const std::string& destination) {
    switch (error.step) {
        case ReplacementError::Step::Create:
            raiseSystemError("cannot create a file beside " + destination, error.error);
        case ReplacementError::Step::Sync:
            raiseSystemError("write error", error.error);
        default:
            raiseSystemError("cannot replace " + destination, error.error);
    }
}

/// Writes `source` to a new file beside `destination` and puts it in its place, reachable by no
/// one the source keeps out, within the permission bits `ceiling` (see giveAccess); a file system
/// that keeps no modes takes it without them.
void replaceFile(int source, const std::string& destination, mode_t ceiling) {
    AtomicReplacement replacement;
    if (const ReplacementError error = replacement.create(destination, 0600))
        raiseReplacementError(error, destination);
    copyFileBytes(source, replacement.fd());
    const SystemResult<FileAccess> access = FileAccess::of(source);
    if (!access.ok())
        raiseSystemError("read error", access.error());
    if (const int error = giveAccess(replacement.fd(), access.value(), ceiling).error())
        raiseSystemError("write error", error);
    if (const ReplacementError error = replacement.commit())
        raiseReplacementError(error, destination);
}

/// The permission bits the copy may have at most: those of the file of this user's it replaces,
/// or of a new file.
mode_t copyCeiling(const std::optional<struct stat>& existing) {
    return existing && existing->st_uid == ::geteuid() ? existing->st_mode & 07777 : creationMode();
}

/// The source, opened so that nothing can block (a FIFO, a device); invalid unless it is a
/// regular file. A symlink is followed: it is how a list can live elsewhere.
FileHandle openSource(const std::string& name) {
    const std::optional<std::string> path = commandPath(name);
    if (!path)
        return FileHandle();
    return FileHandle(openRegular(*path, O_RDONLY, Links::Follow).valueOr(-1));
}

int notCopied(int output) {
    say(output, "0 file(s) copied");
    return 1;
}

}  // namespace

int copyCommand(const std::vector<std::string>& arguments, int output, int error) {
    if (arguments.size() < 2) {
        say(output, "Required parameter missing");
        return 1;
    }
    if (arguments.size() > 2) {
        say(output, "Too many parameters");
        return 1;
    }
    const std::string& sourceName = arguments[0];
    const std::string& destinationName = arguments[1];

    const FileHandle source = openSource(sourceName);
    if (!source.valid()) {
        say(output, "File not found - " + sourceName);
        return notCopied(output);
    }
    const std::optional<std::string> destination = commandPath(destinationName);
    if (!destination) {
        say(output, "File creation error - " + destinationName);
        return notCopied(output);
    }
    try {
        if (*destination == "/dev/null") {
            const FileHandle discard(::open("/dev/null", O_WRONLY | O_CLOEXEC));
            if (!discard.valid())
                raiseSystemError("/dev/null", errno);
            copyFileBytes(source.get(), discard.get());
        } else {
            std::optional<struct stat> existing;
            if (struct stat status{}; ::lstat(destination->c_str(), &status) == 0)
                existing = status;
            if (existing && S_ISDIR(existing->st_mode))
                raiseSystemError(*destination, EISDIR);
            // Never onto a device, a FIFO or a socket, and never through a symlink: the copy
            // would replace it.
            if (existing && !S_ISREG(existing->st_mode)) {
                say(output, "File creation error - " + destinationName);
                return notCopied(output);
            }
            struct stat from {};
            if (::fstat(source.get(), &from) != 0)
                raiseSystemError("read error", errno);
            if (existing && FileIdentity::of(from) == FileIdentity::of(*existing)) {
                say(output, "File cannot be copied onto itself");
                return notCopied(output);
            }
            replaceFile(source.get(), *destination, copyCeiling(existing));
        }
    } catch (const CommandError& failure) {
        sayWithFallback(output, error, std::string("COPY: ") + failure.what());
        return notCopied(output);
    }
    say(output, "1 file(s) copied");
    return 0;
}

}  // namespace kelvora
