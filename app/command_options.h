#pragma once

#include <optional>
#include <string>

namespace kelvora {

/// What the command line asks for.
struct CommandOptions {
    enum class Action { Run, Help, Version, Keys, Refuse };
    Action action = Action::Run;
    /// The answer to the list-name question (--list=NAME); asked as usual without it.
    std::optional<std::string> listName;
    /// The answer to the listing question: "y" for --listing, "n" for --no-listing.
    std::optional<std::string> listing;
    /// The folder to run in; the current one without it.
    std::optional<std::string> folder;
    /// For Refuse: the lines for standard error, each ending in a line feed.
    std::string complaint;

    /// Both questions are answered: the run reads no key.
    bool answersEveryQuestion() const { return listName && listing; }
};

/// Reads `argv` the GNU way (getopt_long: long options and their unambiguous abbreviations,
/// "--" ending the options, options and the folder in any order). A fault gives Refuse with
/// getopt_long's own words for it, or ours, and the line that points to --help.
CommandOptions parseCommandOptions(int argc, const char* const* argv);

/// What --help prints; no line is wider than 80 columns.
std::string helpText();

/// What --version prints.
std::string versionText();

}  // namespace kelvora
