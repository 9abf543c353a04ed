#pragma once

#include <string>

namespace kelvora {

/// What the command line of kelvora-list asks for.
struct ListCommandLine {
    enum class Action { Export, Import, Check, Help, Version, Refuse };
    Action action = Action::Refuse;
    /// The list file: any Linux path.
    std::string list;
    /// Between the fields of the CSV: ',' unless --tsv or --delimiter says otherwise.
    char delimiter = ',';
    /// --header: export writes the header line first, import skips the first line.
    bool header = false;
    /// --replace: import replaces an existing list.
    bool replace = false;
    /// For Refuse: the lines for standard error, each ending in a line feed. getopt_long has
    /// written its own words for a fault it found already; the line pointing to --help follows.
    std::string complaint;
};

/// Reads `argv` the GNU way (getopt_long: long options and their unambiguous abbreviations,
/// "--" ending the options, options anywhere): a command (export, import or check) and the list
/// file, with the options that command takes.
ListCommandLine parseListCommandLine(int argc, const char* const* argv);

/// What --help prints; no line is wider than 80 columns.
std::string listHelpText();

/// What --version prints.
std::string listVersionText();

}  // namespace kelvora
