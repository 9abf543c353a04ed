#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/command_options.h"
#include "app/folder_lock.h"
#include "app/missing_list.h"
#include "app/program.h"
#include "app/progress_line.h"
#include "app/terminal_text.h"
#include "console/console.h"
#include "core/memory_reserve.h"
#include "core/signal_policy.h"
#include "core/standard_descriptors.h"
#include "core/system_io.h"
#include "names/list_names.h"
#include "shell/interpreter_path.h"
#include "terminal/console_backends.h"
#include "terminal/key_printer.h"

using namespace kelvora;

extern char** environ;

namespace {

/// What the program says when the system refuses it memory outside the run.
constexpr std::string_view outOfMemoryLine = "kelvora: error 7: Out of memory\n";

std::vector<std::string> copyEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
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
    std::optional<ProgressLine> progress;
    if (errorsToTerminal && !::isatty(STDOUT_FILENO))
        progress.emplace(*backends.display, STDERR_FILENO);
    Display& display = progress ? *progress : *backends.display;

    // On the heap, with its screen and held lines: the stack is for calls, however small it is.
    const auto running = std::make_unique<Program>(
        display, *backends.keyboard, std::move(environment), errorsToTerminal ? -1 : STDERR_FILENO);
    Program& program = *running;
    if (progress)
        program.watchStages(*progress);
    if (options.listName)
        program.console().answers().give(Question::ListName, *options.listName);
    if (options.listing)
        program.console().answers().give(Question::Listing, *options.listing);
    program.run();
    display.finish(program.console().screen());
    if (errorsToTerminal) {
        // Below the restored terminal: the names they hold shown as text, never as controls.
        const bool utf8 = localeUsesUtf8();
        for (const std::string& line : program.diagnostics())
            writeAllOrGiveUp(STDERR_FILENO, terminalText(line, utf8));
        for (const std::string& line : program.notices())
            writeAllOrGiveUp(STDERR_FILENO, terminalText(line, utf8));
    }
    // The specified status is 0 whatever happened; a run without keys tells a script the truth.
    return !readsKeys && !program.diagnostics().empty() ? 1 : 0;
}

/// Writes `text` on standard output: the exit status, 1 with the reason on standard error when it
/// could not be written.
int printText(std::string_view text) {
    if (const int error = writeAll(STDOUT_FILENO, text).error()) {
        writeAllOrGiveUp(STDERR_FILENO,
                         std::string("kelvora: write error: ") + std::strerror(error) + "\n");
        return 1;
    }
    return 0;
}

/// Does what the command line `argv` asks for; the exit status.
int runCommandLine(int argc, char** argv) {
    const CommandOptions options = parseCommandOptions(argc, argv);
    switch (options.action) {
        case CommandOptions::Action::Refuse:
            writeAllOrGiveUp(STDERR_FILENO, options.complaint);
            return 2;
        case CommandOptions::Action::Help:
            return printText(helpText());
        case CommandOptions::Action::Version:
            return printText(versionText());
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
    // A name given on the command line is a list to sort: a typing mistake leaves nothing behind.
    if (options.listName) {
        const ListNames names = ListNames::of(*options.listName);
        if (listFileIsMissing(names.listFile)) {
            writeAllOrGiveUp(STDERR_FILENO, "kelvora: " + names.listFile + ": no such list file\n");
            return 1;
        }
    }
    return runProgram(options, std::move(*environment),
                      options.folder.value_or(unknownStart ? "." : start));
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything allocates: with no room for even the reserve, nothing has been touched.
    if (!takeMemoryReserve()) {
        writeAllOrGiveUp(STDERR_FILENO, outOfMemoryLine);
        return 1;
    }
    // Before anything touches a signal: one ignored now (a hangup under nohup) stays ignored, in
    // the run and in its commands.
    ownSignals();
    // Before anything is opened: no file of the run may become standard output or error.
    if (!openClosedStandardDescriptors())
        return 1;
    try {
        return runCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        // Outside the run, where there is no trap to take it (starting, showing the last screen):
        // everything the run opened is closed and the terminal put back on the way here.
        writeAllOrGiveUp(STDERR_FILENO, outOfMemoryLine);
        return 1;
    }
}
