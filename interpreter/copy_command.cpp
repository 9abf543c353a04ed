#include "interpreter/copy_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "interpreter/command_error.h"
#include "interpreter/command_path.h"
#include "interpreter/failure_reason.h"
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
            raiseSystemError("cannot create a file beside " + destination, error.error,
                             CommandFile::Written);
        case ReplacementError::Step::Sync:
            raiseSystemError("write error", error.error, CommandFile::Written);
        default:
            raiseSystemError("cannot replace " + destination, error.error, CommandFile::Written);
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
        raiseSystemError("read error", access.error(), CommandFile::Read);
    if (const int error = giveAccess(replacement.fd(), access.value(), ceiling).error())
        raiseSystemError("write error", error, CommandFile::Written);
    if (const ReplacementError error = replacement.commit())
        raiseReplacementError(error, destination);
}

/// The permission bits the copy may have at most: those of the file of this user's it replaces,
/// or of a new file.
mode_t copyCeiling(const std::optional<struct stat>& existing) {
    return existing && existing->st_uid == ::geteuid() ? existing->st_mode & 07777 : creationMode();
}

/// The source at `path`, opened so that nothing can block (a FIFO, a device); invalid unless it
/// is a regular file, with errno set. A symlink is followed: it is how a list can live elsewhere.
FileHandle openSource(const std::string& path) {
    const SystemResult<int> opened = openRegular(path, O_RDONLY, Links::Follow);
    errno = opened.error();
    return FileHandle(opened.valueOr(-1));
}

/// Why the command's `file`, `name`, has no path: the rule of the names it breaks, or a folder of
/// its path that is not there (`message` says so on the screen).
CommandReason noPath(const CommandPath& name, CommandFile file, const std::string& message) {
    if (std::optional<std::string> fault = name.fault())
        return {0, file, *fault};
    return {ENOENT, file, message};
}

/// Says `message` and "0 file(s) copied" on `output`, tells `reason` on `reasonFd`.
int notCopied(int output, const std::string& message, int reasonFd, const CommandReason& reason) {
    tellReason(reasonFd, reason);
    say(output, message);
    say(output, "0 file(s) copied");
    return 1;
}

}  // namespace

int copyCommand(const std::vector<std::string>& arguments, int output, int error, int reason) {
    if (arguments.size() != 2) {
        const bool missing = arguments.size() < 2;
        std::string joined;
        for (const std::string& argument : arguments)
            joined += (joined.empty() ? "" : " ") + argument;
        const std::string message = missing ? "Required parameter missing" : "Too many parameters";
        // A blank in a name makes two of it.
        const std::size_t count = arguments.size();
        tellReason(reason, {0, CommandFile::None,
                            message + ": blanks separate names, so \"" + joined + "\" is " +
                                std::to_string(count) + (count == 1 ? " name" : " names") +
                                " where COPY takes 2"});
        say(output, message);
        return 1;
    }
    const std::string& sourceName = arguments[0];
    const std::string& destinationName = arguments[1];

    // Each name is checked and resolved once for the whole command.
    const CommandPath sourceFile(sourceName);
    const std::optional<std::string>& sourcePath = sourceFile.path();
    const FileHandle source = sourcePath ? openSource(*sourcePath) : FileHandle();
    if (const int openError = errno; !source.valid()) {
        const std::string message = "File not found - " + sourceName;
        return notCopied(output, message, reason,
                         sourcePath ? CommandReason{openError, CommandFile::Read, message}
                                    : noPath(sourceFile, CommandFile::Read, message));
    }
    const CommandPath destinationFile(destinationName);
    const std::optional<std::string>& destination = destinationFile.path();
    const std::string creationError = "File creation error - " + destinationName;
    if (!destination)
        return notCopied(output, creationError, reason,
                         noPath(destinationFile, CommandFile::Written, creationError));
    try {
        if (*destination == "/dev/null") {
            const FileHandle discard(::open("/dev/null", O_WRONLY | O_CLOEXEC));
            if (!discard.valid())
                raiseSystemError("/dev/null", errno, CommandFile::Written);
            copyFileBytes(source.get(), discard.get());
        } else {
            std::optional<struct stat> existing;
            if (struct stat status{}; ::lstat(destination->c_str(), &status) == 0)
                existing = status;
            if (existing && S_ISDIR(existing->st_mode))
                raiseSystemError(*destination, EISDIR, CommandFile::Written);
            // Never onto a device, a FIFO or a socket, and never through a symlink: the copy
            // would replace it.
            if (existing && !S_ISREG(existing->st_mode))
                return notCopied(output, creationError, reason,
                                 {0, CommandFile::Written, "is not a regular file"});
            struct stat from {};
            if (::fstat(source.get(), &from) != 0)
                raiseSystemError("read error", errno, CommandFile::Read);
            if (existing && FileIdentity::of(from) == FileIdentity::of(*existing))
                return notCopied(output, "File cannot be copied onto itself", reason,
                                 {0, CommandFile::Written, "is the source itself"});
            replaceFile(source.get(), *destination, copyCeiling(existing));
        }
    } catch (const CommandError& failure) {
        tellReason(reason, failure.reason());
        sayWithFallback(output, error, std::string("COPY: ") + failure.what());
        say(output, "0 file(s) copied");
        return 1;
    }
    say(output, "1 file(s) copied");
    return 0;
}

}  // namespace kelvora
