#include <unistd.h>

#include <cstring>
#include <exception>
#include <string>

#include "core/error_name.h"
#include "core/failure.h"
#include "core/memory_reserve.h"
#include "core/signal_policy.h"
#include "core/standard_descriptors.h"
#include "core/system_io.h"
#include "lists/list_command_line.h"
#include "lists/list_commands.h"
#include "lists/standard_output.h"

using namespace kelvora;

namespace {

/// The line for a failure of the system: the file and the system's reason, or ours.
std::string failureLine(const Failure& failure) {
    std::string line = "kelvora-list: ";
    if (!failure.fileName().empty())
        line += failure.fileName() + ": ";
    if (failure.osError() != 0)
        line += std::strerror(failure.osError());
    else if (!failure.reason().empty())
        line += failure.reason();
    else
        line += std::string(errorName(failure.code()));
    return line + "\n";
}

int run(const ListCommandLine& command) {
    switch (command.action) {
        case ListCommandLine::Action::Refuse:
            writeAllOrGiveUp(STDERR_FILENO, command.complaint);
            return 2;
        case ListCommandLine::Action::Help:
            writeStandardOutput(STDOUT_FILENO, listHelpText());
            return 0;
        case ListCommandLine::Action::Version:
            writeStandardOutput(STDOUT_FILENO, listVersionText());
            return 0;
        case ListCommandLine::Action::Export:
            return runExport(command);
        case ListCommandLine::Action::Import:
            return runImport(command);
        case ListCommandLine::Action::Check:
            return runCheck(command);
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything allocates: with no room for even the reserve, nothing has been touched, and
    // the message is the one any refusal of memory gives.
    if (!takeMemoryReserve()) {
        writeAllOrGiveUp(STDERR_FILENO, "kelvora-list: std::bad_alloc\n");
        return 1;
    }
    // Before anything touches a signal: one ignored now stays ignored.
    ownSignals();
    // Before anything is opened: no file may become standard input, output or error.
    if (!openClosedStandardDescriptors())
        return 1;
    try {
        return run(parseListCommandLine(argc, argv));
    } catch (const Failure& failure) {
        writeAllOrGiveUp(STDERR_FILENO, failureLine(failure));
    } catch (const std::exception& failure) {
        writeAllOrGiveUp(STDERR_FILENO, std::string("kelvora-list: ") + failure.what() + "\n");
    }
    return 1;
}
