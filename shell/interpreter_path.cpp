#include "shell/interpreter_path.h"

#include <algorithm>
#include <string_view>

#include "names/drive_prefix.h"

namespace kelvora {

std::string interpreterPath(const std::vector<std::string>& environment) {
    constexpr std::string_view key = "COMSPEC=";
    std::string path = "\\COMMAND.COM";
    for (const std::string& entry : environment) {
        if (std::string_view(entry).starts_with(key)) {
            path = entry.substr(key.size());
            break;
        }
    }
    if (const std::optional<char> drive = driveLetter(path)) {
        if (*drive != onlyDrive)
            return path;
        path.erase(0, 2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace kelvora
