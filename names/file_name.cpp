#include "names/file_name.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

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

/// `text` in double quotes, for a rule's words.
std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

/// The words for the forbidden character `c`.
std::string forbiddenCharacterRule(unsigned char c) {
    if (c < 32)
        return "holds a control character (byte " + std::to_string(c) +
               "), which a file name may not hold";
    return "holds the character '" + std::string(1, static_cast<char>(c)) +
           "', which a file name may not hold";
}

/// The first character of `name` the check forbids, a drive colon excepted.
std::optional<unsigned char> firstForbidden(std::string_view name) {
    if (driveLetter(name))
        name.remove_prefix(2);
    for (char c : name) {
        if (isForbidden(static_cast<unsigned char>(c)))
            return static_cast<unsigned char>(c);
    }
    return std::nullopt;
}

/// One component as the program spelled it, with the implied dot put in (or, in the command
/// interpreter's reading, the long base name cut) and a written extension cut to three. "." and
/// ".." come back unchanged. A component that makes a bad file name gives the rule it breaks in
/// `rule` and nothing. A ninth base-name character, where the readings part, clears `agree`.
std::optional<std::string> shapeComponent(std::string_view text, NameReading reading,
                                          std::string& rule, bool& agree) {
    if (text == "." || text == "..")
        return std::string(text);
    std::string shaped;
    std::size_t baseLength = 0;
    bool hasDot = false;
    bool dotWritten = false;
    std::size_t extensionLength = 0;
    for (char c : text) {
        if (isForbidden(static_cast<unsigned char>(c))) {
            rule = forbiddenCharacterRule(static_cast<unsigned char>(c));
            return std::nullopt;
        }
        if (c == '.') {
            if (dotWritten) {
                rule = "has a second dot (" + quoted(text) + ")";
            } else if (hasDot) {
                const std::size_t written = text.find('.');
                rule = "has " + std::to_string(written) + " characters before a dot (" +
                       quoted(text.substr(0, written)) + "); a name has at most " +
                       std::to_string(maxBaseLength);
            }
            if (hasDot)
                return std::nullopt;
            hasDot = true;
            dotWritten = true;
            shaped += c;
            continue;
        }
        if (!hasDot) {
            if (baseLength == maxBaseLength)
                agree = false;
            if (baseLength == maxBaseLength && reading == NameReading::Command) {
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
    if (baseLength == 0) {
        rule = "has no name before a dot (" + quoted(text) + ")";
        return std::nullopt;
    }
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

FileNameCheck refused(ErrorCode code, std::string rule, bool agree) {
    return {std::nullopt, code, std::move(rule), agree};
}

}  // namespace

// Length rule: a complete path may hold 129 characters, counted as the drive "C:", the root
// separator and the components joined by separators. A name relative to the current directory
// counts the current directory as that root, so "SORTDIR" counts as "C:\SORTDIR" (10) however
// deep the Linux working directory lies; a leading ".." that climbs out of the current directory
// counts as its two characters and a separator.
//
// Canonical names: "C:\A\B" for an absolute name, "C:A\B" (no root separator) for a relative
// one, so a relative name never compares equal to an absolute one.
FileNameCheck checkName(std::string_view name, NameReading reading) {
    bool agree = true;
    std::string_view rest = name;
    if (const std::optional<char> drive = driveLetter(rest)) {
        if (*drive != onlyDrive)
            return refused(ErrorCode::DeviceUnavailable,
                           "names drive " + std::string(1, *drive) + ":, and the only drive is " +
                               std::string(1, onlyDrive) + ":",
                           agree);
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
            return refused(ErrorCode::DeviceUnavailable,
                           "is relative to a current folder that cannot be read", agree);
        climbLimit = *depth;
    }

    if (rest.empty())
        return refused(ErrorCode::BadFileName, name.empty() ? "is empty" : "names no file", agree);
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
            return refused(ErrorCode::BadFileName,
                           "has an empty part (two separators together, or one at the end)", agree);
        std::string rule;
        std::optional<std::string> shaped = shapeComponent(piece, reading, rule, agree);
        if (!shaped)
            return refused(ErrorCode::BadFileName, std::move(rule), agree);
        if (*shaped == ".")
            continue;
        if (*shaped == "..") {
            if (!result.components.empty() && result.components.back() != "..") {
                result.components.pop_back();
            } else if (climbs < climbLimit) {
                ++climbs;
                result.components.push_back(*shaped);
            } else {
                return refused(ErrorCode::BadFileName, "climbs above the root with \"..\"", agree);
            }
            continue;
        }
        result.components.push_back(*std::move(shaped));
    }
    if (result.components.empty() || result.components.back() == "..")
        return refused(ErrorCode::BadFileName, "names a folder, not a file", agree);

    std::string path;
    for (const std::string& component : result.components) {
        if (!path.empty())
            path += '\\';
        path += upperAscii(component);
    }
    if (path.size() + 3 > maxPathLength)
        return refused(ErrorCode::BadFileName,
                       "is " + std::to_string(path.size() + 3) +
                           " characters long as a complete name (C:\\ and its parts), more than " +
                           std::to_string(maxPathLength),
                       agree);
    result.canonical = (result.absolute ? "C:\\" : "C:") + path;
    return {std::move(result), {}, {}, agree};
}

std::optional<std::string> fileNameFault(std::string_view name) {
    FileNameCheck check = checkName(name, NameReading::Program);
    if (check.name)
        return std::nullopt;
    return std::move(check.rule);
}

bool hasForbiddenCharacter(std::string_view name) {
    return firstForbidden(name).has_value();
}

void rejectForbiddenCharacters(std::string_view name) {
    if (const std::optional<unsigned char> c = firstForbidden(name))
        refuseWithReason(ErrorCode::BadFileName, std::string(name), forbiddenCharacterRule(*c));
}

}  // namespace kelvora
