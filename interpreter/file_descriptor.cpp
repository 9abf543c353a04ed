/*
 * Puts the commands' reads and writes on top of the system helpers, turning an error result into a
 * CommandError that ends the command unless it is caught.
 */
#include "interpreter/file_descriptor.h"

#include "core/system_io.h"
#include "interpreter/command_error.h"

namespace kelvora {

void writeAllOrThrow(int fd, std::string_view bytes, const char* what, CommandFile file) {
    if (const int error = writeAll(fd, bytes).error())
        raiseSystemError(what, error, file);
}

void say(int fd, const std::string& message) {
    writeAllOrThrow(fd, message + "\n", "write error");
}

void sayWithFallback(int output, int fallback, const std::string& message) {
    try {
        say(output, message);
    } catch (const CommandError&) {
        // Not caught here: when the fallback fails too, its CommandError goes to the caller.
        say(fallback, message);
    }
}

std::size_t readSome(int fd, char* buffer, std::size_t size, const char* what, CommandFile file) {
    const SystemResult<std::size_t> count = readRetrying(fd, buffer, size);
    if (!count.ok())
        raiseSystemError(what, count.error(), file);
    return count.value();
}

}  // namespace kelvora
