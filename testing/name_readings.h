#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/outcome.h"
#include "names/file_name.h"

namespace kelvora {

// The file-name check's answer in the shapes the name tests compare: the program takes it whole
// (checkName, ResolvedName), the tests ask one question of it at a time.

/// The checked name, or the code the program's reading raises (64 or 68).
inline Outcome<FileName> examineFileName(std::string_view name) {
    FileNameCheck check = checkName(name, NameReading::Program);
    if (!check.name)
        return check.code;
    return *std::move(check.name);
}

/// The same by the command interpreter's reading.
inline Outcome<FileName> examineCommandFileName(std::string_view name) {
    FileNameCheck check = checkName(name, NameReading::Command);
    if (!check.name)
        return check.code;
    return *std::move(check.name);
}

/// Which rule of the command interpreter's reading `name` breaks; nothing when it passes.
inline std::optional<std::string> commandFileNameFault(std::string_view name) {
    FileNameCheck check = checkName(name, NameReading::Command);
    if (check.name)
        return std::nullopt;
    return std::move(check.rule);
}

/// The checked name by `reading`, or the refusal naming `name` with the rule it breaks.
inline FileName acceptedFileName(std::string_view name, NameReading reading) {
    FileNameCheck check = checkName(name, reading);
    if (!check.name)
        refuseWithReason(check.code, std::string(name), std::move(check.rule));
    return *std::move(check.name);
}

inline FileName checkFileName(std::string_view name) {
    return acceptedFileName(name, NameReading::Program);
}

inline FileName checkCommandFileName(std::string_view name) {
    return acceptedFileName(name, NameReading::Command);
}

}  // namespace kelvora
