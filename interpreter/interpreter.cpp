#include "interpreter/interpreter.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "core/ascii_case.h"
#include "core/system_io.h"
#include "interpreter/command_error.h"
#include "interpreter/command_line.h"
#include "interpreter/command_path.h"
#include "interpreter/copy_command.h"
#include "interpreter/failure_reason.h"
#include "interpreter/file_descriptor.h"
#include "interpreter/sort_command.h"
#include "protection/copy_access.h"
#include "protection/own_file.h"
#include "protection/regular_file.h"

namespace kelvora {

namespace {

int runCopy(const std::vector<std::string>& arguments, const Streams& streams, const SortOptions&) {
    return copyCommand(arguments, streams.output, streams.error, streams.reason);
}

int runSort(const std::vector<std::string>& arguments, const Streams& streams,
            const SortOptions& sortDefaults) {
    return sortCommand(arguments, streams.input, streams.output, streams.error, sortDefaults,
                       streams.reason);
}

/// A command word and what it runs, given its arguments and the streams after redirection.
struct Command {
    std::string_view word;
    int (*run)(const std::vector<std::string>& arguments, const Streams& streams,
               const SortOptions& sortDefaults);
};

/// Every command there is: a word not in the table is refused, so a command is added with what
/// it runs or not at all.
constexpr Command commands[] = {{"COPY", runCopy}, {"SORT", runSort}};

const Command* commandNamed(std::string_view word) {
    for (const Command& command : commands) {
        if (equalIgnoringAsciiCase(word, command.word))
            return &command;
    }
    return nullptr;
}

enum class Direction { Input, Output };

/// The handle `opened` holds, with errno set to its failure (0 when it opened), as a redirection
/// tells why it could not be opened.
FileHandle handleSettingErrno(const SystemResult<int>& opened) {
    errno = opened.error();
    return FileHandle(opened.valueOr(-1));
}

/// Opens a redirection's file so that the open cannot block; invalid when the name is refused or
/// names nothing that can be opened, and for anything but a regular file or a character device
/// (a directory, a FIFO, a socket), with errno set (0 for a name the rules refuse). An output file
/// is never opened through a symlink, and is always this user's: another user's file is replaced by
/// a new one of this user's where the folder allows it, and refused where it does not; it is
/// emptied only then.
FileHandle openRedirection(const std::string& name, Direction direction) {
    const CommandPath named(name);
    const std::optional<std::string>& path = named.path();
    if (!path) {
        errno = 0;
        return FileHandle();
    }
    const bool output = direction == Direction::Output;
    // A character device (the null device, a terminal, /dev/full) is written as it is.
    struct stat status {};
    const int found = output ? ::lstat(path->c_str(), &status) : ::stat(path->c_str(), &status);
    FileHandle file;
    if (found == 0 && S_ISCHR(status.st_mode)) {
        const int flags = output ? O_WRONLY | O_TRUNC : O_RDONLY;
        file = FileHandle(::open(path->c_str(), flags | O_NONBLOCK | O_CLOEXEC));
    } else if (!output) {
        file = handleSettingErrno(openRegular(*path, O_RDONLY, Links::Follow));
    } else {
        file = handleSettingErrno(openOwnFile(*path, O_WRONLY | O_CREAT, 0666).file);
        if (file.valid() && retryOnInterrupt([&] { return ::ftruncate(file.get(), 0); }) != 0)
            return FileHandle();
    }
    // Reads and writes wait as usual.
    if (file.valid() &&
        ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK) != 0)
        return FileHandle();
    return file;
}

/// An output made from an input is no more open than it (see giveAccess). A file system that
/// keeps no modes keeps none here either.
void narrowToInput(int input, int output) {
    struct stat from {};
    struct stat to {};
    if (::fstat(input, &from) != 0 || ::fstat(output, &to) != 0 || !S_ISREG(from.st_mode) ||
        !S_ISREG(to.st_mode))
        return;
    const SystemResult<FileAccess> access = FileAccess::of(input);
    if (!access.ok())
        raiseSystemError("cannot read the access of the input", access.error(), CommandFile::Read);
    if (const int error = giveAccess(output, access.value(), to.st_mode & 0777).error())
        raiseSystemError("cannot set the access of the output", error, CommandFile::Written);
}

/// Tells `reason` for a command line refused before its command ran, and says its words.
int refuse(const Streams& streams, const CommandReason& reason) {
    tellReason(streams.reason, reason);
    say(streams.output, reason.words);
    return 1;
}

}  // namespace

int interpret(std::string_view text, Streams streams, const SortOptions& sortDefaults) {
    try {
        const std::optional<CommandLine> line = parseCommandLine(text);
        if (!line)
            return refuse(streams, {0, CommandFile::None, "Bad command or file name"});
        if (line->words.empty())
            return 0;
        const Command* command = commandNamed(line->words.front());
        if (command == nullptr)
            return refuse(streams, {0, CommandFile::None, "Bad command or file name"});
        FileHandle input;
        if (line->input) {
            input = openRedirection(*line->input, Direction::Input);
            if (const int error = errno; !input.valid())
                return refuse(streams,
                              {error, CommandFile::Read, "File not found - " + *line->input});
            streams.input = input.get();
        }
        FileHandle output;
        if (line->output) {
            output = openRedirection(*line->output, Direction::Output);
            if (const int error = errno; !output.valid())
                return refuse(streams, {error, CommandFile::Written,
                                        "File creation error - " + *line->output});
            if (input.valid())
                narrowToInput(input.get(), output.get());
            streams.output = output.get();
        }
        const std::vector<std::string> arguments(line->words.begin() + 1, line->words.end());
        return command->run(arguments, streams, sortDefaults);
    } catch (const CommandError& failure) {
        tellReason(streams.reason, failure.reason());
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
