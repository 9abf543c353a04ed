#include "interpreter/copy_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "interpreter/command_error.h"
#include "interpreter/command_path.h"
#include "interpreter/file_descriptor.h"
#include "interpreter/removal_on_signal.h"

namespace kelvora {

namespace {

constexpr std::size_t copyBuffer = std::size_t{1} << 20;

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

void copyBytes(int from, int to) {
    std::unique_ptr<char[]> buffer(new char[copyBuffer]);
    while (const std::size_t count = readSome(from, buffer.get(), copyBuffer, "read error"))
        writeAll(to, std::string_view(buffer.get(), count), "write error");
}

/// Writes `source` to a temporary file beside `destination` and renames it into place.
void replaceFile(int source, const std::string& destination) {
    struct stat existing {};
    const bool exists = ::stat(destination.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        raiseSystemError(destination, EISDIR);
    const std::string directory = directoryOf(destination);
    std::string temporary = directory + "/.kelvora-copy-XXXXXX";
    RemovalOnSignal removal;
    const int fd = removal.createWatched(temporary);
    if (fd < 0)
        raiseSystemError("cannot create a file in " + directory, errno);
    FileDescriptor file(fd);
    try {
        copyBytes(source, file.get());
        if (::fchmod(file.get(), exists ? existing.st_mode & 07777 : creationMode()) != 0 ||
            ::fsync(file.get()) != 0)
            raiseSystemError("write error", errno);
        if (::rename(temporary.c_str(), destination.c_str()) != 0)
            raiseSystemError("cannot replace " + destination, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    removal.release();
    // The rename itself reaches the disk with the directory.
    FileDescriptor parent(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.valid())
        ::fsync(parent.get());
}

bool sameFile(int fd, const std::string& path) {
    struct stat a {};
    struct stat b {};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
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

    FileDescriptor source;
    struct stat status {};
    if (const std::optional<std::string> path = commandPath(sourceName))
        source = FileDescriptor(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid() || ::fstat(source.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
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
            const FileDescriptor discard(::open("/dev/null", O_WRONLY | O_CLOEXEC));
            if (!discard.valid())
                raiseSystemError("/dev/null", errno);
            copyBytes(source.get(), discard.get());
        } else {
            if (sameFile(source.get(), *destination)) {
                say(output, "File cannot be copied onto itself");
                return notCopied(output);
            }
            replaceFile(source.get(), *destination);
        }
    } catch (const CommandError& failure) {
        sayWithFallback(output, error, std::string("COPY: ") + failure.what());
        return notCopied(output);
    }
    say(output, "1 file(s) copied");
    return 0;
}

}  // namespace kelvora
