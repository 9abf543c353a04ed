#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/command_options.h"
#include "app/folder_lock.h"
#include "app/program.h"
#include "app/progress_line.h"
#include "console/console.h"
#include "core/standard_descriptors.h"
#include "core/write_all.h"
#include "files/list_entry.h"
#include "shell/interpreter_path.h"
#include "terminal/console_backends.h"
#include "terminal/key_printer.h"

using namespace kelvora;

extern char** environ;

namespace {

std::vector<std::string> copyEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

/// The records of the list file `name` in the current folder; -1 when it cannot be seen.
long long recordsIn(const std::string& name) {
    struct stat status {};
    if (name.empty() || ::stat(name.c_str(), &status) != 0)
        return -1;
    const auto size = static_cast<long long>(status.st_size);
    const auto record = static_cast<long long>(sizeof(ListEntry));
    return (size + record - 1) / record;
}

/// The environment for the run's commands, a relative COMSPEC made absolute against `start`, the
/// folder the program was started in, before it enters FOLDER: it leads from where it was typed.
/// Nothing, once it has said why, when `start` cannot be found.
std::optional<std::vector<std::string>> commandEnvironment(const std::string& start,
                                                           const std::error_code& unknownStart) {
    std::vector<std::string> environment = copyEnvironment();
    if (!interpreterPathIsRelative(environment))
        return environment;
    if (unknownStart) {
        writeAllOrGiveUp(STDERR_FILENO, "kelvora: COMSPEC '" + interpreterPath(environment) +
                                            "' is relative to the folder kelvora was started in, "
                                            "which cannot be found: " +
                                            unknownStart.message() + "\n");
        return std::nullopt;
    }
    return withInterpreterPathAbsolute(std::move(environment), start);
}

/// Runs the program in the current folder, which messages name `folder`, as `options` say, its
/// commands with `environment`; the exit status.
int runProgram(const CommandOptions& options, std::vector<std::string> environment,
               const std::string& folder) {
    const bool readsKeys = !options.answersEveryQuestion();
    if (readsKeys) {
        if (const std::optional<std::string> refusal = terminalRefusal()) {
            writeAllOrGiveUp(STDERR_FILENO, *refusal + "\n");
            return 1;
        }
    }
    // Taken before anything is drawn or touched, held to the end.
    const FolderLock lock(".");
    if (lock.state() != FolderLock::State::Held) {
        writeAllOrGiveUp(STDERR_FILENO, lock.refusal(folder));
        return 1;
    }
    ConsoleBackends backends = readsKeys ? openConsoleBackends() : openDisplayOnly();
    // A script reading standard error gets each message of the trap as a line of its own as it
    // comes; a person at a terminal reads them below the final screen.
    const bool errorsToTerminal = ::isatty(STDERR_FILENO);
    const Program* running = nullptr;
    std::optional<ProgressLine> progress;
    if (errorsToTerminal && !::isatty(STDOUT_FILENO))
        progress.emplace(*backends.display, STDERR_FILENO, [&running] {
            return running ? recordsIn(running->names().listFile) : -1;
        });
    Display& display = progress ? *progress : *backends.display;

    Program program(display, *backends.keyboard, std::move(environment),
                    errorsToTerminal ? -1 : STDERR_FILENO);
    running = &program;
    if (options.listName)
        program.console().answers().give(Question::ListName, *options.listName);
    if (options.listing)
        program.console().answers().give(Question::Listing, *options.listing);
    program.run();
    display.finish(program.console().screen());
    if (errorsToTerminal) {
        for (const std::string& line : program.diagnostics())
            writeAllOrGiveUp(STDERR_FILENO, line);
    }
    // The specified status is 0 whatever happened; a run without keys tells a script the truth.
    return !readsKeys && !program.diagnostics().empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything is opened: no file of the run may become standard output or error.
    if (!openClosedStandardDescriptors())
        return 1;
    const CommandOptions options = parseCommandOptions(argc, argv);
    switch (options.action) {
        case CommandOptions::Action::Refuse:
            writeAllOrGiveUp(STDERR_FILENO, options.complaint);
            return 2;
        case CommandOptions::Action::Help:
            writeAllOrGiveUp(STDOUT_FILENO, helpText());
            return 0;
        case CommandOptions::Action::Version:
            writeAllOrGiveUp(STDOUT_FILENO, versionText());
            return 0;
        case CommandOptions::Action::Keys:
            return runKeyPrinter("kelvora");
        case CommandOptions::Action::Run:
            break;
    }
    std::error_code unknownStart;
    const std::string start = std::filesystem::current_path(unknownStart).string();
    std::optional<std::vector<std::string>> environment = commandEnvironment(start, unknownStart);
    if (!environment)
        return 1;
    if (options.folder && ::chdir(options.folder->c_str()) != 0) {
        writeAllOrGiveUp(STDERR_FILENO, "kelvora: cannot run in '" + *options.folder +
                                            "': " + std::strerror(errno) + "\n");
        return 1;
    }
    return runProgram(options, std::move(*environment),
                      options.folder.value_or(unknownStart ? "." : start));
}
