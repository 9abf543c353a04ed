#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/folder_lock.h"
#include "app/program.h"
#include "console/console.h"
#include "core/write_all.h"
#include "terminal/console_backends.h"

using namespace kelvora;

extern char** environ;

namespace {

std::vector<std::string> copyEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

}  // namespace

// The program takes no arguments; any given are ignored.
int main() {
    if (const std::optional<std::string> refusal = terminalRefusal()) {
        writeAllOrGiveUp(STDERR_FILENO, *refusal + "\n");
        return 1;
    }
    // Taken before anything is drawn or touched, held to the end.
    const FolderLock lock(".");
    if (lock.heldElsewhere()) {
        std::fputs("kelvora: another kelvora is running in this folder\n", stderr);
        return 1;
    }
    ConsoleBackends backends = openConsoleBackends();
    // A script reading standard error gets each message of the trap as a line of its own.
    const int diagnostics = ::isatty(STDERR_FILENO) ? -1 : STDERR_FILENO;
    Program program(*backends.display, *backends.keyboard, copyEnvironment(), diagnostics);
    program.run();
    backends.display->finish(program.console().screen());
    return 0;
}
