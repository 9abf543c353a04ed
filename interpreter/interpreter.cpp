#include "interpreter/interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "core/ascii_case.h"
#include "files/file_attributes.h"
#include "files/regular_file.h"
#include "interpreter/command_error.h"
#include "interpreter/command_line.h"
#include "interpreter/command_path.h"
#include "interpreter/copy_command.h"
#include "interpreter/file_descriptor.h"
#include "interpreter/sort_command.h"

namespace kelvora {

namespace {

enum class Command { Copy, Sort };

std::optional<Command> commandNamed(std::string_view word) {
    if (equalIgnoringAsciiCase(word, "COPY"))
        return Command::Copy;
    if (equalIgnoringAsciiCase(word, "SORT"))
        return Command::Sort;
    return std::nullopt;
}

/// Opens a redirection's file so that the open cannot block; invalid when the name is refused or
/// names nothing that can be opened, and for anything but a regular file or a character device
/// (a directory, a FIFO, a socket). An output file is never opened through a symlink.
FileHandle openRedirection(const std::string& name, int flags, Links links) {
    const std::optional<std::string> path = commandPath(name);
    if (!path)
        return FileHandle();
    // A character device (the null device, a terminal, /dev/full) is written as it is.
    struct stat status {};
    const int found =
        links == Links::Follow ? ::stat(path->c_str(), &status) : ::lstat(path->c_str(), &status);
    const bool device = found == 0 && S_ISCHR(status.st_mode);
    FileHandle file(device ? ::open(path->c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666)
                           : openRegular(*path, flags, links));
    // Reads and writes wait as usual.
    if (file.valid() &&
        ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return FileHandle();
    return file;
}

/// An output made from an input is no more open than it: the output loses the permission bits
/// the input lacks. A file system that keeps no modes keeps none here either.
void narrowToInput(int input, int output) {
    struct stat from {};
    struct stat to {};
    if (::fstat(input, &from) != 0 || ::fstat(output, &to) != 0 || !S_ISREG(from.st_mode) ||
        !S_ISREG(to.st_mode) || (to.st_mode & 0777 & ~from.st_mode) == 0)
        return;
    if (::fchmod(output, to.st_mode & 07777 & (from.st_mode | ~mode_t{0777})) != 0 &&
        !isUnmakeableChange(errno))
        raiseSystemError("cannot set the mode of the output", errno);
}

}  // namespace

int interpret(std::string_view text, Streams streams, const SortOptions& sortDefaults) {
    try {
        const std::optional<CommandLine> line = parseCommandLine(text);
        if (!line) {
            say(streams.output, "Bad command or file name");
            return 1;
        }
        if (line->words.empty())
            return 0;
        const std::optional<Command> command = commandNamed(line->words.front());
        if (!command) {
            say(streams.output, "Bad command or file name");
            return 1;
        }
        FileHandle input;
        if (line->input) {
            input = openRedirection(*line->input, O_RDONLY, Links::Follow);
            if (!input.valid()) {
                say(streams.output, "File not found - " + *line->input);
                return 1;
            }
            streams.input = input.get();
        }
        FileHandle output;
        if (line->output) {
            output = openRedirection(*line->output, O_WRONLY | O_CREAT | O_TRUNC, Links::Refuse);
            if (!output.valid()) {
                say(streams.output, "File creation error - " + *line->output);
                return 1;
            }
            if (input.valid())
                narrowToInput(input.get(), output.get());
            streams.output = output.get();
        }
        const std::vector<std::string> arguments(line->words.begin() + 1, line->words.end());
        if (*command == Command::Copy)
            return copyCommand(arguments, streams.output, streams.error);
        return sortCommand(arguments, streams.input, streams.output, streams.error, sortDefaults);
    } catch (const CommandError& failure) {
        // A message that cannot be written (the redirection's disk is full) ends up here.
        const std::string message = std::string(failure.what()) + "\n";
        writeAllOrThrow(streams.error, message, "write error");
        return 1;
    }
}

std::optional<std::string> commandText(int argc, const char* const* argv) {
    if (argc < 2)
        return std::nullopt;
    const std::string_view flag = argv[1];
    if (flag != "/C" && flag != "/c")
        return std::nullopt;
    std::string text;
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            text += ' ';
        text += argv[i];
    }
    return text;
}

}  // namespace kelvora
