/*
 * Resolves a list name to its disk path and probes that with stat.
 */
#include "app/missing_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "names/resolved_name.h"

namespace kelvora {

bool listFileIsMissing(std::string_view listFile) {
    const std::optional<std::string> path = ResolvedName::program(listFile).diskPath();
    struct stat status {};
    // Order matters: an empty path must not be dereferenced, and errno counts only after stat
    // fails.
    return path && ::stat(path->c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace kelvora
