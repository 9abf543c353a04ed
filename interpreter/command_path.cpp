#include "interpreter/command_path.h"

#include "interpreter/command_line.h"
#include "names/disk_path.h"
#include "names/file_name.h"

namespace kelvora {

std::optional<std::string> commandPath(std::string_view name) {
    if (isNullDevice(name))
        return "/dev/null";
    return diskPathOf(examineCommandFileName(name));
}

}  // namespace kelvora
