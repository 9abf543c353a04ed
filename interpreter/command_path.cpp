#include "interpreter/command_path.h"

#include "interpreter/command_line.h"

namespace kelvora {

std::optional<std::string> commandPath(const ResolvedName& name) {
    if (isNullDevice(name.given()))
        return "/dev/null";
    return name.diskPath();
}

}  // namespace kelvora
