/*
 * Turns a name into a Linux path once, at construction; the null device leaves file_ empty, so
 * fault() has nothing to report.
 */
#include "interpreter/command_path.h"

#include "interpreter/command_line.h"

namespace kelvora {

CommandPath::CommandPath(std::string_view name) {
    if (isNullDevice(name)) {
        path_ = "/dev/null";
        return;
    }
    file_ = ResolvedName::command(name);
    path_ = file_->diskPath();
}

std::optional<std::string> CommandPath::fault() const {
    return file_ ? file_->fault() : std::nullopt;
}

}  // namespace kelvora
