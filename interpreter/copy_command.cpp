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
#include "interpreter/replacement_file.h"

namespace kelvora {

namespace {

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t creationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// Writes `source` to a new file beside `destination` and puts it in its place; `existing` is
/// what stands there now, if anything.
void replaceFile(int source, const std::string& destination,
                 const std::optional<struct stat>& existing) {
    ReplacementFile file(directoryOf(destination));
    copyFileBytes(source, file.fd());
    file.replace(destination, existing ? existing->st_mode & 07777 : creationMode());
}

/// The source, opened so that nothing can block (a FIFO, a device); invalid unless it is a
/// regular file.
FileHandle openSource(const std::string& name) {
    const std::optional<std::string> path = commandPath(name);
    if (!path)
        return FileHandle();
    FileHandle source(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!source.valid() || ::fstat(source.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileHandle();
    return source;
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
            if (struct stat status{}; ::stat(destination->c_str(), &status) == 0)
                existing = status;
            if (existing && S_ISDIR(existing->st_mode))
                raiseSystemError(*destination, EISDIR);
            // Never onto a device, a FIFO or a socket: the copy would replace it.
            if (existing && !S_ISREG(existing->st_mode)) {
                say(output, "File creation error - " + destinationName);
                return notCopied(output);
            }
            struct stat from {};
            if (existing && ::fstat(source.get(), &from) == 0 && from.st_dev == existing->st_dev &&
                from.st_ino == existing->st_ino) {
                say(output, "File cannot be copied onto itself");
                return notCopied(output);
            }
            replaceFile(source.get(), *destination, existing);
        }
    } catch (const CommandError& failure) {
        sayWithFallback(output, error, std::string("COPY: ") + failure.what());
        return notCopied(output);
    }
    say(output, "1 file(s) copied");
    return 0;
}

}  // namespace kelvora
