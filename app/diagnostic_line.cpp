#include "app/diagnostic_line.h"

#include <cstring>

#include "core/error_name.h"

namespace kelvora {

std::string diagnosticLine(const Failure& failure, std::optional<ErrorCode> follows) {
    std::string line = "kelvora: error " + std::to_string(static_cast<int>(failure.code())) + ": " +
                       std::string(errorName(failure.code()));
    if (!failure.fileName().empty())
        line += ": " + failure.fileName();
    if (failure.osError() != 0)
        line += std::string(": ") + std::strerror(failure.osError());
    else if (!failure.reason().empty())
        line += ": " + failure.reason();
    if (follows)
        line += " (follows error " + std::to_string(static_cast<int>(*follows)) + ")";
    return line + "\n";
}

}  // namespace kelvora
