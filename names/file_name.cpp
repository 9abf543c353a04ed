#include "names/file_name.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "core/ascii_case.h"
#include "names/drive_prefix.h"

namespace kelvora {

namespace {

constexpr std::size_t maxPathLength = 129;
constexpr std::size_t maxBaseLength = 8;
constexpr std::size_t maxExtensionLength = 3;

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
/// cut) and a written extension cut to three. "." and ".." come back unchanged. Nothing when the
/// component is a bad file name.
std::optional<std::string> shapeComponent(std::string_view text, LongBase longBase) {
    if (text == "." || text == "..")
        return std::string(text);
    std::string shaped;
    std::size_t baseLength = 0;
    bool hasDot = false;
    bool dotWritten = false;
    std::size_t extensionLength = 0;
    for (char c : text) {
        if (isForbidden(static_cast<unsigned char>(c)))
            return std::nullopt;
        if (c == '.') {
            if (hasDot)
                return std::nullopt;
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
        return std::nullopt;
    if (shaped.back() == '.')
        shaped.pop_back();
    return shaped;
}

/// How many directories lie between the root and the current directory; nothing when it cannot
/// be read.
std::optional<std::size_t> currentDirectoryDepth() {
    std::string buffer(PATH_MAX, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::nullopt;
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

// Length rule: a complete path may hold 129 characters, counted as the drive "C:", the root
// separator and the components joined by separators. A name relative to the current directory
// counts the current directory as that root, so "SORTDIR" counts as "C:\SORTDIR" (10) however
// deep the Linux working directory lies; a leading ".." that climbs out of the current directory
// counts as its two characters and a separator.
//
// Canonical names: "C:\A\B" for an absolute name, "C:A\B" (no root separator) for a relative
// one, so a relative name never compares equal to an absolute one.
Outcome<FileName> examineName(std::string_view name, LongBase longBase) {
    std::string_view rest = name;
    if (const std::optional<char> drive = driveLetter(rest)) {
        if (*drive != onlyDrive)
            return ErrorCode::DeviceUnavailable;
        rest.remove_prefix(2);
    }

    FileName result;
    result.absolute = !rest.empty() && isSeparator(rest.front());
    if (result.absolute)
        rest.remove_prefix(1);
    std::size_t climbLimit = 0;
    if (!result.absolute) {
        const std::optional<std::size_t> depth = currentDirectoryDepth();
        if (!depth)
            return ErrorCode::DeviceUnavailable;
        climbLimit = *depth;
    }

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
            return ErrorCode::BadFileName;
        std::optional<std::string> shaped = shapeComponent(piece, longBase);
        if (!shaped)
            return ErrorCode::BadFileName;
        if (*shaped == ".")
            continue;
        if (*shaped == "..") {
            if (!result.components.empty() && result.components.back() != "..") {
                result.components.pop_back();
            } else if (climbs < climbLimit) {
                ++climbs;
                result.components.push_back(*shaped);
            } else {
                return ErrorCode::BadFileName;
            }
            continue;
        }
        result.components.push_back(*std::move(shaped));
    }
    if (result.components.empty() || result.components.back() == "..")
        return ErrorCode::BadFileName;

    std::string path;
    for (const std::string& component : result.components) {
        if (!path.empty())
            path += '\\';
        path += upperAscii(component);
    }
    if (path.size() + 3 > maxPathLength)
        return ErrorCode::BadFileName;
    result.canonical = (result.absolute ? "C:\\" : "C:") + path;
    return result;
}

}  // namespace

Outcome<FileName> examineFileName(std::string_view name) {
    return examineName(name, LongBase::ImpliedDot);
}

Outcome<FileName> examineCommandFileName(std::string_view name) {
    return examineName(name, LongBase::Dropped);
}

namespace {

/// The checked name, or the refusal naming `name` and saying why.
FileName acceptedName(std::string_view name, Outcome<FileName> examined) {
    if (!examined) {
        const bool driveMissing = examined.code() == ErrorCode::DeviceUnavailable;
        refuseWithReason(examined.code(), std::string(name),
                         driveMissing ? "names no drive" : "is not a valid file name");
    }
    return *std::move(examined);
}

}  // namespace

FileName checkFileName(std::string_view name) {
    return acceptedName(name, examineFileName(name));
}

FileName checkCommandFileName(std::string_view name) {
    return acceptedName(name, examineCommandFileName(name));
}

bool hasForbiddenCharacter(std::string_view name) {
    if (driveLetter(name))
        name.remove_prefix(2);
    for (char c : name) {
        if (isForbidden(static_cast<unsigned char>(c)))
            return true;
    }
    return false;
}

void rejectForbiddenCharacters(std::string_view name) {
    if (hasForbiddenCharacter(name))
        refuseWithReason(ErrorCode::BadFileName, std::string(name), "is not a valid file name");
}

}  // namespace kelvora
