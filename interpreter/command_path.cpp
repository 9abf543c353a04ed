#include "interpreter/command_path.h"

#include "files/disk_path.h"
#include "files/file_name.h"
#include "interpreter/command_line.h"

namespace kelvora {

std::optional<std::string> commandPath(std::string_view name) {
    if (isNullDevice(name))
        return "/dev/null";
    return diskPathOf(examineCommandFileName(name));
}

}  // namespace kelvora
