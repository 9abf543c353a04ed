/*
 * Joins `what` and strerror's text into one message, keeping the number beside it.
 */
#include "interpreter/command_error.h"

#include <cstring>

namespace kelvora {

void raiseSystemError(const std::string& what, int error, CommandFile file) {
    throw CommandError(what + ": " + std::strerror(error), error, file);
}

}  // namespace kelvora
