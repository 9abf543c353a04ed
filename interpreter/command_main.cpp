#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "core/memory_reserve.h"
#include "core/signal_policy.h"
#include "core/standard_descriptors.h"
#include "core/system_io.h"
#include "interpreter/failure_reason.h"
#include "interpreter/interpreter.h"

using namespace kelvora;

int main(int argc, char** argv) {
    // Before anything allocates: with no room for even the reserve, nothing has been touched, and
    // the message is the one any refusal of memory gives.
    if (!takeMemoryReserve()) {
        writeAllOrGiveUp(STDERR_FILENO, "std::bad_alloc\n");
        return 1;
    }
    // Before anything is opened: no file of the command may become standard output or error.
    if (!openClosedStandardDescriptors())
        return 1;
    // A closed reader shows up as a write error, not as a silent death; a signal ignored before
    // this stays ignored.
    ignoreBrokenPipes();
    const std::optional<std::string> text = commandText(argc, argv);
    if (!text) {
        std::fputs("usage: kelvora-command /C COMMAND-LINE\n", stderr);
        return 2;
    }
    Streams streams;
    streams.reason = reasonDescriptor(std::getenv(std::string(reasonDescriptorVariable).c_str()));
    try {
        return interpret(*text, streams, sortOptionsFromEnvironment());
    } catch (const std::exception& failure) {
        const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
        tellReason(streams.reason, {memory ? ENOMEM : 0, CommandFile::None, failure.what()});
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
