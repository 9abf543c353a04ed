/*
 * Turns the environment into the path used to start the command interpreter. The relative check
 * and the rewrite both go through interpreterPath(), so all three agree on which entry counts.
 */
#include "shell/interpreter_path.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "names/drive_prefix.h"

namespace kelvora {

namespace {

constexpr std::string_view comspecKey = "COMSPEC=";

/// The first entry that begins with exactly "COMSPEC=", or the end.
template <typename Environment>
auto comspecEntry(Environment& environment) {
    return std::ranges::find_if(environment, [](const std::string& entry) {
        return std::string_view(entry).starts_with(comspecKey);
    });
}

}  // namespace

std::string interpreterPath(const std::vector<std::string>& environment) {
    const auto entry = comspecEntry(environment);
    // An entry that is just "COMSPEC=" yields an empty path, not the default, which stands in only
    // when no entry matches.
    std::string path =
        entry == environment.end() ? "\\COMMAND.COM" : entry->substr(comspecKey.size());
    if (const std::optional<char> drive = driveLetter(path)) {
        if (*drive != onlyDrive)
            return path;
        // Only the two prefix characters go, so "c:tools\cmd" ends as "tools/cmd", still relative.
        path.erase(0, 2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool interpreterPathIsRelative(const std::vector<std::string>& environment) {
    const std::string path = interpreterPath(environment);
    return !path.empty() && path.front() != '/';
}

std::vector<std::string> withInterpreterPathAbsolute(std::vector<std::string> environment,
                                                     const std::string& startFolder) {
    if (interpreterPathIsRelative(environment)) {
        // An entry must exist here: without one the default becomes "/COMMAND.COM", which is not
        // relative, so the dereference below never meets the end.
        const std::filesystem::path absolute =
            std::filesystem::path(startFolder) / interpreterPath(environment);
        *comspecEntry(environment) = std::string(comspecKey) + absolute.string();
    }
    return environment;
}

}  // namespace kelvora
