#include "interpreter/command_error.h"

#include <cstring>

namespace kelvora {

void raiseSystemError(const std::string& what, int error) {
    throw CommandError(what + ": " + std::strerror(error));
}

}  // namespace kelvora
