/*
 * Turns the words of a command line into a CommandOptions, or into a Refuse value that carries the
 * text for standard error. parseCommandOptions lets getopt_long walk the words, fills one
 * CommandOptions on the way and returns at once on help, version, keys or a fault. Operands are
 * looked at only after the loop, when getopt_long has moved them behind the options. The scan
 * lives in getopt's global variables, so two parses must not run at the same time.
 */
#include "app/command_options.h"

#include <getopt.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "console/answer_editor.h"
#include "console/answer_item.h"

namespace kelvora {

namespace {

// Starts at 256, above any value of an unsigned char, so that no code collides with 'h', 'V' or
// the ':' and '?' that getopt_long returns for faults.
enum OptionCode : int { ListOption = 256, ListingOption, NoListingOption, KeysOption };

// The null row ends the table for getopt_long and for the loop in longOptionFault, which also
// names the possibilities of an ambiguous word in this order.
constexpr option longOptions[] = {
    {"list", required_argument, nullptr, ListOption},
    {"listing", no_argument, nullptr, ListingOption},
    {"no-listing", no_argument, nullptr, NoListingOption},
    {"keys", no_argument, nullptr, KeysOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Starts from fresh options, so the answers read before the fault are dropped. `why` comes without
// the program's name and without a line feed.
CommandOptions refusal(const std::string& why) {
    CommandOptions refused;
    refused.action = CommandOptions::Action::Refuse;
    refused.complaint = "kelvora: " + why + "\nTry 'kelvora --help' for more information.\n";
    return refused;
}

/// The long option named by `word` ("--name" or "--name=value"), as getopt_long matches it.
std::string optionName(std::string_view word) {
    // Needs a word of at least two characters, since remove_prefix checks nothing. Without a '='
    // find gives npos and substr takes the rest.
    word.remove_prefix(2);
    return std::string(word.substr(0, word.find('=')));
}

/// The words getopt_long would have printed for the long option `word` it refused.
std::string longOptionFault(std::string_view word) {
    const std::string name = optionName(word);
    std::string matches;
    for (const option* candidate = longOptions; candidate->name != nullptr; ++candidate) {
        // An exact name that was still refused leaves one fault: a value given to an option that
        // takes none.
        if (std::string_view(candidate->name) == name)
            return "option '--" + name + "' doesn't allow an argument";
        if (std::string_view(candidate->name).starts_with(name))
            matches += std::string(matches.empty() ? "" : " ") + "'--" + candidate->name + "'";
    }
    // No option name holds a blank, so a blank means two matches or more: --li gives "'--list'
    // '--listing'".
    if (matches.find(' ') != std::string::npos)
        return "option '" + std::string(word) + "' is ambiguous; possibilities: " + matches;
    // One match is an abbreviation, reported by its full name: --he=yes collects "'--help'", and
    // the substr takes off the two quotes.
    if (!matches.empty())
        return "option '" + matches.substr(1, matches.size() - 2) + "' doesn't allow an argument";
    return "unrecognized option '" + std::string(word) + "'";
}

/// The refusal of a --list value that could not have been typed as the answer.
std::optional<std::string> listNameFault(std::string_view value) {
    if (value.size() > AnswerEditor::maxLength)
        return "--list: the name is longer than " + std::to_string(AnswerEditor::maxLength) +
               " characters";
    // Read as unsigned char: where char is signed, a byte from 128 up would be negative and count
    // as a control character.
    for (const unsigned char byte : value) {
        if (byte < 32)
            return std::string("--list: the name holds a control character");
    }
    if (!readAnswerItem(value))
        return std::string(
            "--list: the name must be one answer (no comma, at most one quoted part)");
    return std::nullopt;
}

}  // namespace

CommandOptions parseCommandOptions(int argc, const char* const* argv) {
    // getopt_long reorders its copy of the words and keeps its state in globals: a fresh scan
    // (optind 0) with its own messages off, so every refusal is worded here.
    std::vector<char*> words;
    // The cast only satisfies getopt_long's signature: it reorders the pointers in this vector, so
    // the caller's argv keeps its order.
    for (int i = 0; i < argc; ++i)
        words.push_back(const_cast<char*>(argv[i]));
    words.push_back(nullptr);
    opterr = 0;
    optind = 0;

    CommandOptions options;
    for (;;) {
        // The leading ':' makes a missing argument come back as ':' instead of '?', which gives it
        // a case of its own below.
        const int found = getopt_long(argc, words.data(), ":hV", longOptions, nullptr);
        if (found == -1)
            break;
        const std::string_view word = words[static_cast<std::size_t>(optind - 1)];
        switch (found) {
            case 'h':
                // Returning here leaves the later words unread: "-h --bogus" shows the help, while
                // a fault before -h is still refused.
                options.action = CommandOptions::Action::Help;
                return options;
            case 'V':
                options.action = CommandOptions::Action::Version;
                return options;
            case KeysOption:
                options.action = CommandOptions::Action::Keys;
                return options;
            case ListOption: {
                // DIR/NAME: NAME in the folder DIR, as if DIR had been given as FOLDER.
                std::string_view name = optarg;
                const std::size_t slash = name.rfind('/');
                // Forgets the folder of an earlier --list: after --list=sub/x, --list=y answers y
                // in the current folder.
                options.folder.reset();
                if (slash != std::string_view::npos) {
                    // With the only slash in front, as in /big, the part before it is empty, so
                    // the root is named outright.
                    options.folder = slash == 0 ? "/" : std::string(name.substr(0, slash));
                    name.remove_prefix(slash + 1);
                }
                if (const std::optional<std::string> fault = listNameFault(name))
                    return refusal(*fault);
                // listNameFault has just had this name accepted by readAnswerItem, so the optional
                // is known to hold a value.
                options.listName = *readAnswerItem(name);
                break;
            }
            case ListingOption:
                options.listing = "y";
                break;
            case NoListingOption:
                options.listing = "n";
                break;
            case ':':
                // Only --list needs an argument, and each shorter form of it also fits --listing,
                // so the word here carries the full name.
                return refusal("option '--" + optionName(word) + "' requires an argument");
            default:
                if (optopt != 0 && !word.starts_with("--"))
                    return refusal("invalid option -- '" + std::string(1, char(optopt)) + "'");
                return refusal(longOptionFault(word));
        }
    }
    // Operands are not stored yet, so a folder set at this point came from --list=DIR/NAME.
    // Testing this first gives "--list=sub/x one two" this refusal and not the one for an extra
    // operand.
    if (optind < argc && options.folder)
        return refusal("--list=DIR/NAME names the folder to run in; give no FOLDER with it");
    if (optind < argc)
        options.folder = words[static_cast<std::size_t>(optind)];
    if (optind + 1 < argc)
        return refusal("extra operand '" +
                       std::string(words[static_cast<std::size_t>(optind + 1)]) + "'");
    return options;
}

std::string helpText() {
    // The raw string ends at the first closing parenthesis followed by a quote, so the text must
    // not contain that pair.
    return R"(Usage: kelvora [OPTION]... [FOLDER]
Puts the list file NAME.lst in FOLDER (default: the current folder) into
alphabetical order, keeps a backup of it, and on request writes a boxed
two-column listing of dir.lst to the file "dir" (the old one kept as dir.old).
The backup is NAME-lst.old as the short-name rules make it, at most eight
characters before the dot: people.lst is backed up to people-l.old.

Without options kelvora asks two questions: the list name without ".lst"
(Enter alone means "dir"), and whether to write the listing (y or n). Ctrl+C at
a question ends the program.

  --list=NAME     answer the first question with NAME
  --list=DIR/NAME run in the folder DIR (then give no FOLDER) and answer NAME
  --listing       answer the second question with y
  --no-listing    answer the second question with n: "dir" is left empty, its
                  old contents copied to dir.old first
  -h, --help      show this help and exit
  -V, --version   show the version and exit
      --keys      show what kelvora makes of each key the terminal sends

With --list, a NAME without its list file NAME.lst is refused before anything
is made. With --list and one of --listing/--no-listing no key is read: the
screen is shown only on a terminal, each error is reported on standard error,
the run ends where it would ask a question again, and the exit status is 0 on
success and 1 when an error was met. Otherwise the exit status is 0.

Exit status: 0 success, 1 an error (see above), 2 a wrong command line.
See kelvora(1).
)";
}

std::string versionText() {
    // KELVORA_VERSION has to be a string literal, as the three pieces are joined at compile time.
    return "kelvora " KELVORA_VERSION "\n";
}

}  // namespace kelvora
