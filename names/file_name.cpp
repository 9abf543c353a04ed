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

/// The words for a character the check forbids: what a refusal says it holds.
std::string forbiddenCharacterWords(unsigned char c) {
    if (c < 32)
        return "a control character";
    return std::string("the character '") + static_cast<char>(c) + "'";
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

/// What happens to a ninth base-name character.
enum class LongBase { ImpliedDot, Dropped };

/// The check's answer: the name, or the code and the rule the name breaks in words.
struct Examination {
    Outcome<FileName> name;
    std::string rule;
};

Examination refused(ErrorCode code, std::string rule) {
    return {code, std::move(rule)};
}

/// One component as the program spelled it, with the implied dot put in (or the long base name
/// cut) and a written extension cut to three. "." and ".." come back unchanged. Nothing when the
/// component is a bad file name; `rule` then says which rule it breaks.
std::optional<std::string> shapeComponent(std::string_view text, LongBase longBase,
                                          std::string& rule) {
    if (text == "." || text == "..")
        return std::string(text);
    std::string shaped;
    std::size_t baseLength = 0;
    bool hasDot = false;
    bool dotWritten = false;
    std::size_t extensionLength = 0;
    for (char c : text) {
        if (isForbidden(static_cast<unsigned char>(c))) {
            rule = forbiddenCharacterWords(static_cast<unsigned char>(c));
            return std::nullopt;
        }
        if (c == '.') {
            if (hasDot) {
                rule = dotWritten ? "more than one dot" : "more than 8 characters before the dot";
                return std::nullopt;
            }
            if (baseLength == 0) {
                rule = "nothing before the dot";
                return std::nullopt;
            }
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
Examination examineName(std::string_view name, LongBase longBase) {
    std::string_view rest = name;
    if (const std::optional<char> drive = driveLetter(rest)) {
        if (*drive != onlyDrive)
            return refused(ErrorCode::DeviceUnavailable, "names no drive");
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
            return refused(ErrorCode::DeviceUnavailable, "names no drive");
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
            return refused(ErrorCode::BadFileName,
                           rest.empty() ? "no name at all" : "an empty name between separators");
        std::string rule;
        std::optional<std::string> shaped = shapeComponent(piece, longBase, rule);
        if (!shaped)
            return refused(ErrorCode::BadFileName, rule);
        if (*shaped == ".")
            continue;
        if (*shaped == "..") {
            if (!result.components.empty() && result.components.back() != "..") {
                result.components.pop_back();
            } else if (climbs < climbLimit) {
                ++climbs;
                result.components.push_back(*shaped);
            } else {
                return refused(ErrorCode::BadFileName, "\"..\" above the root");
            }
            continue;
        }
        result.components.push_back(*std::move(shaped));
    }
    if (result.components.empty() || result.components.back() == "..")
        return refused(ErrorCode::BadFileName, "no file name at its end");

    std::string path;
    for (const std::string& component : result.components) {
        if (!path.empty())
            path += '\\';
        path += upperAscii(component);
    }
    if (path.size() + 3 > maxPathLength)
        return refused(ErrorCode::BadFileName,
                       "more than " + std::to_string(maxPathLength) + " characters in all");
    result.canonical = (result.absolute ? "C:\\" : "C:") + path;
    return {std::move(result), {}};
}

/// The words of a refusal of `name`: why it is no file name, and the rule it breaks.
std::string refusalWords(const Examination& examined) {
    if (examined.name.code() == ErrorCode::DeviceUnavailable)
        return examined.rule;
    return "is not a valid file name: " + examined.rule;
}

/// The checked name, or the refusal naming `name` and saying why.
FileName acceptedName(std::string_view name, Examination examined) {
    if (!examined.name)
        refuseWithReason(examined.name.code(), std::string(name), refusalWords(examined));
    return *std::move(examined.name);
}

}  // namespace

Outcome<FileName> examineFileName(std::string_view name) {
    return examineName(name, LongBase::ImpliedDot).name;
}

Outcome<FileName> examineCommandFileName(std::string_view name) {
    return examineName(name, LongBase::Dropped).name;
}

std::string brokenNameRule(std::string_view name) {
    return examineName(name, LongBase::ImpliedDot).rule;
}

FileName checkFileName(std::string_view name) {
    return acceptedName(name, examineName(name, LongBase::ImpliedDot));
}

FileName checkCommandFileName(std::string_view name) {
    return acceptedName(name, examineName(name, LongBase::Dropped));
}

bool hasForbiddenCharacter(std::string_view name) {
    return firstForbidden(name).has_value();
}

void rejectForbiddenCharacters(std::string_view name) {
    if (const std::optional<unsigned char> c = firstForbidden(name))
        refuseWithReason(ErrorCode::BadFileName, std::string(name),
                         "is not a valid file name: " + forbiddenCharacterWords(*c));
}

}  // namespace kelvora
