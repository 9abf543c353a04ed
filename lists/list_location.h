#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvora {

/// A list file as the command line names it: any Linux path.
struct ListLocation {
    /// The folder it lies in: "." when the path has none, "/" for the root.
    std::string folder;
    /// Its last part, which the main program's name rules apply to.
    std::string fileName;

    static ListLocation of(std::string_view path);
};

/// The list name the main program is given for the list file `fileName`: without its ".lst".
std::string listNameOf(std::string_view fileName);

/// Why the main program could not sort a list file named `fileName` (the last part of its path)
/// in the current folder, in words that follow "the name"; nothing when it can. The file must be
/// NAME.lst, NAME a name of one file alone (no backslash, no drive) that the list question keeps
/// as it stands (no blank at its start or end), and NAME.lst must pass the file-name check.
std::optional<std::string> listNameFault(std::string_view fileName);

}  // namespace kelvora
