/*
 * Turns the argument vector into a ListCommandLine and supplies the help and version texts. The
 * getopt_long loop gathers settings and remembers which options were given; the operands left over
 * then name the command and the list. The remembered options are checked against optionUses only
 * after that, since an option may stand before the command that decides whether it fits. A refusal
 * is built as a fresh ListCommandLine, so settings read before the fault do not travel with it.
 * The scan uses getopt's global state, so two threads must not parse at the same time.
 */
#include "lists/list_command_line.h"

#include <getopt.h>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvora {

namespace {

// Also takes the place of argv[0] in the scan, so getopt_long's own messages and those of
// refusal() begin with the same name.
constexpr const char* programName = "kelvora-list";

// The codes start at 256, above the value of any character, so none can equal a short option's
// letter or the '?' that getopt_long returns for a fault.
enum OptionCode : int { TsvOption = 256, DelimiterOption, HeaderOption, ReplaceOption };

// The long forms of help and version return the letters of the short ones, so both spellings reach
// the same case of the switch. The all-zero row ends the table for getopt_long.
constexpr option longOptions[] = {
    {"tsv", no_argument, nullptr, TsvOption},
    {"delimiter", required_argument, nullptr, DelimiterOption},
    {"header", no_argument, nullptr, HeaderOption},
    {"replace", no_argument, nullptr, ReplaceOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

std::string tryHelp() {
    return std::string("Try '") + programName + " --help' for more information.\n";
}

// Adds the program's name before `why` and a line feed and the pointer to --help after it, so
// callers pass the bare reason without either.
ListCommandLine refusal(const std::string& why) {
    ListCommandLine refused;
    refused.action = ListCommandLine::Action::Refuse;
    refused.complaint = std::string(programName) + ": " + why + "\n" + tryHelp();
    return refused;
}

// The match is exact, unlike that of the long options: "exp" and "Export" both give nothing.
std::optional<ListCommandLine::Action> commandNamed(std::string_view word) {
    if (word == "export")
        return ListCommandLine::Action::Export;
    if (word == "import")
        return ListCommandLine::Action::Import;
    if (word == "check")
        return ListCommandLine::Action::Check;
    return std::nullopt;
}

/// Which commands take an option, for the refusal of one given to another command.
struct OptionUse {
    const char* name;
    bool exportTakes;
    bool importTakes;
    // Goes into the sentence "is for ... only", so it must agree with the two flags before it.
    const char* takers;
};

// The scan picks rows by index, 0 for --tsv up to 3 for --replace, so moving a row means changing
// the switch too.
constexpr OptionUse optionUses[] = {
    {"--tsv", true, true, "export and import"},
    {"--delimiter", true, true, "export and import"},
    {"--header", true, true, "export and import"},
    {"--replace", false, true, "import"},
};

}  // namespace

ListCommandLine parseListCommandLine(int argc, const char* const* argv) {
    // getopt_long reorders its copy of the words and keeps its state in globals: a fresh scan
    // (optind 0); its messages name the program as the user knows it.
    std::vector<char*> words;
    std::string name = programName;
    words.push_back(name.data());
    // Starts at 1 to leave out the caller's own argv[0]. The cast only satisfies getopt_long's
    // parameter type: it reorders the pointers and leaves the characters alone.
    for (int i = 1; i < argc; ++i)
        words.push_back(const_cast<char*>(argv[i]));
    words.push_back(nullptr);
    // Lets getopt_long write its own message for an unknown option or a missing value; the default
    // branch below relies on that and adds only the pointer to --help.
    opterr = 1;
    optind = 0;

    ListCommandLine command;
    // Kept in the order of the command line, so the first option that does not fit the command is
    // the one named in the refusal.
    std::vector<const OptionUse*> given;
    for (;;) {
        const int found = getopt_long(argc, words.data(), "hV", longOptions, nullptr);
        if (found == -1)
            break;
        switch (found) {
            // Help and version end the scan at once, so later words are not looked at: "export -V
            // --bogus" still gives the version. A fault standing before them is refused first.
            case 'h':
                command.action = ListCommandLine::Action::Help;
                return command;
            case 'V':
                command.action = ListCommandLine::Action::Version;
                return command;
            case TsvOption:
                // Sets the same field as --delimiter, so whichever of the two comes later wins.
                command.delimiter = '\t';
                given.push_back(&optionUses[0]);
                break;
            case DelimiterOption: {
                const std::string_view value = optarg;
                // Any value that is not exactly one byte long becomes 0 and is refused with the
                // NUL byte below. The unsigned type makes a byte above 127 compare as 128 or more
                // instead of as a negative number.
                const auto byte = value.size() == 1 ? static_cast<unsigned char>(value[0]) : 0;
                if (byte == 0 || byte >= 128 || byte == '"' || byte == '\r' || byte == '\n')
                    return refusal(
                        "--delimiter: give one ASCII character other than a double quote or a "
                        "line end");
                command.delimiter = static_cast<char>(byte);
                given.push_back(&optionUses[1]);
                break;
            }
            case HeaderOption:
                command.header = true;
                given.push_back(&optionUses[2]);
                break;
            case ReplaceOption:
                command.replace = true;
                given.push_back(&optionUses[3]);
                break;
            default: {
                // The action is already Refuse by default.
                ListCommandLine refused;
                refused.complaint = tryHelp();
                return refused;
            }
        }
    }
    // getopt_long has moved the operands behind the options, and optind is the index of the first.
    // For "import --tsv a.lst" argc is 4 and optind ends at 2, which leaves two operands: the
    // command and the list.
    const int operands = argc - optind;
    if (operands == 0)
        return refusal("missing command: export, import or check");
    const std::string_view word = words[static_cast<std::size_t>(optind)];
    const std::optional<ListCommandLine::Action> action = commandNamed(word);
    if (!action)
        return refusal("unknown command '" + std::string(word) + "': export, import or check");
    if (operands == 1)
        return refusal("missing LIST after '" + std::string(word) + "'");
    if (operands > 2)
        return refusal("extra operand '" +
                       std::string(words[static_cast<std::size_t>(optind + 2)]) + "'");
    // Check has no column in the table, as it takes none of these options; whatever was given to
    // it is refused here.
    for (const OptionUse* use : given) {
        const bool takes = *action == ListCommandLine::Action::Export   ? use->exportTakes
                           : *action == ListCommandLine::Action::Import ? use->importTakes
                                                                        : false;
        if (!takes)
            return refusal("option '" + std::string(use->name) + "' is for " + use->takers +
                           " only, not for " + std::string(word));
    }
    command.action = *action;
    command.list = words[static_cast<std::size_t>(optind + 1)];
    return command;
}

std::string listHelpText() {
    return R"(Usage: kelvora-list export [--tsv | --delimiter=C] [--header] LIST
       kelvora-list import [--tsv | --delimiter=C] [--header] [--replace] LIST
       kelvora-list check LIST
Turns the list files kelvora sorts (96-byte records of code page 437 text) into
CSV and back, and says what kelvora will find in one.

  export        write the records of LIST to standard output as CSV in UTF-8,
                one line a record: first text, second text, sort text
  import        read CSV in UTF-8 from standard input and write the list LIST;
                on any refusal nothing is written
  check         count the records of LIST, and say whether it ends in a
                partial record, where sorting stops and whether it is in order

  --tsv           tab-separated instead of comma-separated
  --delimiter=C   fields separated by the character C (--delimiter=';')
  --header        export: a header line first; import: skip the first line
  --replace       import: replace an existing LIST, keeping the old file as
                  the backup kelvora makes (people.lst: people-l.old)
  -h, --help      show this help and exit
  -V, --version   show the version and exit

LIST is any path; its last part must be NAME.lst with a NAME kelvora takes
(up to 8 characters, no dot) so that kelvora can sort the list it makes.

Exit status: 0 success, 1 a refusal or a failure (check: 1 when kelvora would
not sort the whole list), 2 a wrong command line.
See kelvora-list(1).
)";
}

// KELVORA_VERSION must be a string literal, since it is joined to its neighbours at compile time.
std::string listVersionText() {
    return std::string(programName) + " " KELVORA_VERSION "\n";
}

}  // namespace kelvora
