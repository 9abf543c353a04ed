#include "interpreter/command_path.h"

#include "console/error_code.h"
#include "files/file_name.h"
#include "interpreter/command_line.h"

std::optional<std::string> commandPath(std::string_view name) {
    if (isNullDevice(name))
        return "/dev/null";
    try {
        return resolveOnDisk(checkCommandFileName(name));
    } catch (const Failure&) {
        return std::nullopt;
    }
}
