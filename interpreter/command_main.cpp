#include <cstdio>
#include <exception>

#include "core/signal_policy.h"
#include "core/standard_descriptors.h"
#include "interpreter/interpreter.h"

using namespace kelvora;

int main(int argc, char** argv) {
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
    try {
        return interpret(*text, Streams{}, sortOptionsFromEnvironment());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
