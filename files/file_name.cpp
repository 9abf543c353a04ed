#include "files/file_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "core/failure.h"

namespace kelvora {

namespace {

constexpr std::size_t maxPathLength = 129;
constexpr std::size_t maxBaseLength = 8;
constexpr std::size_t maxExtensionLength = 3;

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCased(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upper);
    return result;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isForbidden(unsigned char c) {
    if (c < 32)
        return true;
    switch (c) {
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
        case '*':
        case '?':
            return true;
        default:
            return false;
    }
}

/// What happens to a ninth base-name character.
enum class LongBase { ImpliedDot, Dropped };

/// One component as the program spelled it, with the implied dot put in (or the long base name
/// cut) and a written extension cut to three. "." and ".." come back unchanged.
std::string shapeComponent(std::string_view text, LongBase longBase) {
    if (text == "." || text == "..")
        return std::string(text);
    std::string shaped;
    std::size_t baseLength = 0;
    bool hasDot = false;
    bool dotWritten = false;
    std::size_t extensionLength = 0;
    for (char c : text) {
        if (isForbidden(static_cast<unsigned char>(c)))
            throwFailure(ErrorCode::BadFileName);
        if (c == '.') {
            if (hasDot)
                throwFailure(ErrorCode::BadFileName);
            hasDot = true;
            dotWritten = true;
            shaped += c;
            continue;
        }
        if (!hasDot) {
            if (baseLength == maxBaseLength && longBase == LongBase::Dropped) {
                continue;
            }
            if (baseLength == maxBaseLength) {
                hasDot = true;
                shaped += '.';
            } else {
                ++baseLength;
                shaped += c;
                continue;
            }
        }
        ++extensionLength;
        if (!dotWritten || extensionLength <= maxExtensionLength)
            shaped += c;
    }
    if (baseLength == 0)
        throwFailure(ErrorCode::BadFileName);
    if (shaped.back() == '.')
        shaped.pop_back();
    return shaped;
}

/// How many directories lie between the root and the current directory; 68 when it cannot be
/// read.
std::size_t currentDirectoryDepth() {
    std::string buffer(PATH_MAX, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throwFailure(ErrorCode::DeviceUnavailable);
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    std::size_t depth = 0;
    bool inComponent = false;
    for (char c : buffer) {
        if (c == '/') {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++depth;
        }
    }
    return depth;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

std::string joined(const std::string& directory, const std::string& component) {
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
        if (sameIgnoringCase(entryName, wanted) && (!best || entryName < *best))
            best = std::string(entryName);
    }
    closedir(stream);
    if (!best)
        return Listing::NoMatch;
    found = *best;
    return Listing::Found;
}

}  // namespace

namespace {

// Length rule: a complete path may hold 129 characters, counted as the drive "C:", the root
// separator and the components joined by separators. A name relative to the current directory
// counts the current directory as that root, so "SORTDIR" counts as "C:\SORTDIR" (10) however
// deep the Linux working directory lies; a leading ".." that climbs out of the current directory
// counts as its two characters and a separator.
//
// Canonical names: "C:\A\B" for an absolute name, "C:A\B" (no root separator) for a relative
// one, so a relative name never compares equal to an absolute one.
FileName checkName(std::string_view name, LongBase longBase) {
    std::string_view rest = name;
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
        if (upper(rest[0]) != 'C')
            throwFailure(ErrorCode::DeviceUnavailable);
        rest.remove_prefix(2);
    }

    FileName result;
    result.absolute = !rest.empty() && isSeparator(rest.front());
    if (result.absolute)
        rest.remove_prefix(1);
    std::size_t climbLimit = result.absolute ? 0 : currentDirectoryDepth();

    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || isSeparator(rest[i])) {
            pieces.emplace_back(rest.substr(start, i - start));
            start = i + 1;
        }
    }

    std::size_t climbs = 0;
    for (const std::string& piece : pieces) {
        if (piece.empty())
            throwFailure(ErrorCode::BadFileName);
        std::string shaped = shapeComponent(piece, longBase);
        if (shaped == ".")
            continue;
        if (shaped == "..") {
            if (!result.components.empty() && result.components.back() != "..") {
                result.components.pop_back();
            } else if (climbs < climbLimit) {
                ++climbs;
                result.components.push_back(shaped);
            } else {
                throwFailure(ErrorCode::BadFileName);
            }
            continue;
        }
        result.components.push_back(std::move(shaped));
    }
    if (result.components.empty() || result.components.back() == "..")
        throwFailure(ErrorCode::BadFileName);

    std::string path;
    for (const std::string& component : result.components) {
        if (!path.empty())
            path += '\\';
        path += upperCased(component);
    }
    if (path.size() + 3 > maxPathLength)
        throwFailure(ErrorCode::BadFileName);
    result.canonical = (result.absolute ? "C:\\" : "C:") + path;
    return result;
}

}  // namespace

FileName checkFileName(std::string_view name) {
    return checkName(name, LongBase::ImpliedDot);
}

FileName checkCommandFileName(std::string_view name) {
    return checkName(name, LongBase::Dropped);
}

void rejectForbiddenCharacters(std::string_view name) {
    const bool drivePrefix =
        name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    for (std::size_t i = drivePrefix ? 2 : 0; i < name.size(); ++i) {
        if (isForbidden(static_cast<unsigned char>(name[i])))
            throwFailure(ErrorCode::BadFileName);
    }
}

std::string resolveOnDisk(const FileName& name) {
    std::string path = name.absolute ? "/" : "";
    for (std::size_t i = 0; i < name.components.size(); ++i) {
        const std::string& component = name.components[i];
        bool last = i + 1 == name.components.size();
        if (component == "..") {
            path = joined(path, component);
            continue;
        }
        // An unreadable directory keeps the spelling passed; the open then reports the refusal.
        std::string found = component;
        Listing listing = findEntry(path.empty() ? "." : path, component, found);
        if (listing == Listing::MissingDirectory || (listing == Listing::NoMatch && !last))
            throwFailure(ErrorCode::PathNotFound);
        path = joined(path, found);
    }
    return path;
}

}  // namespace kelvora
