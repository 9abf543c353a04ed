#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"

namespace kelvora {

/// A name as the file-name check leaves it.
struct FileName {
    /// Upper case, implied dots in place, extensions cut to three, "." and ".." resolved, drive
    /// and separators written as "C:\"; what "the same file" compares. "C:\A\B" for an
    /// absolute name, "C:A\B" for one relative to the current directory (a leading ".." that
    /// climbs out of it stays: "C:..\A").
    std::string canonical;
    /// The components as the program spelled them (case kept), with the same truncation, from
    /// the root ("/") for an absolute name or from the current directory otherwise.
    std::vector<std::string> components;
    bool absolute = false;
};

/// Which reading of the file-name rules a name goes through: the program's, or the command
/// interpreter's, which drops base-name characters beyond the eighth instead of starting an
/// implied extension.
enum class NameReading { Program, Command };

/// The check's whole answer for one name: the checked name, or the code it raises and the rule
/// the name breaks (the words of fileNameFault).
struct FileNameCheck {
    std::optional<FileName> name;
    ErrorCode code{};
    std::string rule;
    /// The other reading gives the same answer: no part of the name has more than eight
    /// characters before its dot, the one place where the two readings part.
    bool bothReadingsAgree = true;
};

/// The file-name check by `reading`, its whole answer.
FileNameCheck checkName(std::string_view name, NameReading reading);

/// Which rule of the file-name check `name` breaks, in words that follow the name
/// ("has a second dot", "holds the character ';', which a file name may not hold"); nothing when
/// the check lets it through.
std::optional<std::string> fileNameFault(std::string_view name);

/// Only the character rule of the check: true when `name` holds a control character, a wildcard
/// or another character the check forbids (a drive colon excepted).
bool hasForbiddenCharacter(std::string_view name);
/// Raises ErrorCode::BadFileName (64) when hasForbiddenCharacter(name), saying which character.
/// For names that go into a command line before any file is opened.
void rejectForbiddenCharacters(std::string_view name);

}  // namespace kelvora
