/*
 * Finds the path on a case-sensitive disk for a name whose case may differ. locateOnDisk walks the
 * components from the left, and findEntry looks each one up in the path built so far, so a
 * directory's real spelling is settled before its contents are searched.
 */
#include "names/disk_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "core/ascii_case.h"

namespace kelvora {

namespace {

std::string joined(const std::string& directory, const std::string& component) {
    // No slash is put before the first component of a relative name, which would make it absolute.
    if (directory.empty())
        return component;
    if (directory.back() == '/')
        return directory + component;
    return directory + "/" + component;
}

enum class Listing { Found, NoMatch, MissingDirectory, Unreadable };

/// The entry of `directory` that `wanted` names: the exact spelling first, else the first
/// case-insensitive match in byte order.
Listing findEntry(const std::string& directory, const std::string& wanted, std::string& found) {
    struct stat status {};
    // The link itself is looked at, not its target, so a symlink that leads nowhere still counts
    // as an entry.
    if (fstatat(AT_FDCWD, joined(directory, wanted).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        found = wanted;
        return Listing::Found;
    }
    DIR* stream = opendir(directory.c_str());
    if (stream == nullptr)
        return errno == ENOENT || errno == ENOTDIR ? Listing::MissingDirectory
                                                   : Listing::Unreadable;
    std::optional<std::string> best;
    while (dirent* entry = readdir(stream)) {
        std::string_view entryName = entry->d_name;
        if (entryName == wanted) {
            best = wanted;
            break;
        }
        // Keeping the smallest match makes the result independent of the order readdir gives: for
        // "dir.lst", "DIR.LST" wins over "Dir.lst". The copy is needed because `entryName` points
        // into storage that the next readdir may overwrite.
        if (equalIgnoringAsciiCase(entryName, wanted) && (!best || entryName < *best))
            best = std::string(entryName);
    }
    closedir(stream);
    if (!best)
        return Listing::NoMatch;
    found = *best;
    return Listing::Found;
}

}  // namespace

Outcome<std::string> locateOnDisk(const FileName& name) {
    std::string path = name.absolute ? "/" : "";
    for (std::size_t i = 0; i < name.components.size(); ++i) {
        const std::string& component = name.components[i];
        bool last = i + 1 == name.components.size();
        // Climbing needs no lookup, as ".." has only one spelling.
        if (component == "..") {
            path = joined(path, component);
            continue;
        }
        // An unreadable directory keeps the spelling passed; the open then reports the refusal.
        std::string found = component;
        Listing listing = findEntry(path.empty() ? "." : path, component, found);
        // Only the last component may be unmatched, as it can name a file yet to be made; an
        // unmatched one before it is a missing directory.
        if (listing == Listing::MissingDirectory || (listing == Listing::NoMatch && !last))
            return ErrorCode::PathNotFound;
        path = joined(path, found);
    }
    return path;
}

}  // namespace kelvora
