#include "interpreter/command_error.h"

#include <cstring>

void raiseSystemError(const std::string& what, int error) {
    throw CommandError(what + ": " + std::strerror(error));
}
