#include "interpreter/command_path.h"

#include "core/failure.h"
#include "files/file_name.h"
#include "interpreter/command_line.h"

namespace kelvora {

std::optional<std::string> commandPath(std::string_view name) {
    if (isNullDevice(name))
        return "/dev/null";
    try {
        return resolveOnDisk(checkCommandFileName(name));
    } catch (const Failure&) {
        return std::nullopt;
    }
}

}  // namespace kelvora
