/*
 * Checks the command line at two levels. Each row of the table goes through parseCommandOptions in
 * this process, and the rows that end in help, version or a refusal are then given to the program
 * itself, whose exit status, output, error text and folder are compared. Rows for Run and Keys
 * stop after the first half. Two more tests read the help text: its width and the options it
 * names, and its backup example against the name rules.
 */
#include "app/command_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "names/file_name.h"
#include "names/list_names.h"
#include "testing/name_readings.h"
#include "testing/program_process.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

using Action = CommandOptions::Action;

// Repeats the wording of the parser's refusal(), which is local to its own source, so a change of
// either text has to be made in both.
std::string tryHelp(const std::string& why) {
    return "kelvora: " + why + "\nTry 'kelvora --help' for more information.\n";
}

// One command line and the complete result expected of it. For the optional fields {} means not
// set and "" means set but empty: "--list=" gives the list name "", while no --list gives {}.
struct OptionCase {
    std::vector<const char*> words;  ///< after the program's name
    Action action;
    std::optional<std::string> listName;
    std::optional<std::string> listing;
    std::optional<std::string> folder;
    // Empty except for Refuse; it is compared with the parser's complaint and again with what the
    // program writes to standard error.
    std::string complaint;
};

// GoogleTest finds this through the namespace of OptionCase, so it must stay beside the struct. A
// failing row is then shown as the command line it stands for.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << "kelvora";
    for (const char* word : c.words)
        *os << ' ' << word;
}

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, IsReadTheGnuWay) {
    const OptionCase& c = GetParam();
    // Any text would do as the first word: getopt_long starts at index 1, and the messages spell
    // the program's name themselves.
    std::vector<const char*> argv{"/usr/libexec/kelvora/kelvora"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    argv.push_back(nullptr);
    // The closing null pointer is not counted in argc: for "-V" the vector holds three pointers
    // and argc is 2.
    const CommandOptions options =
        parseCommandOptions(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.listName, c.listName);
    EXPECT_EQ(options.listing, c.listing);
    EXPECT_EQ(options.folder, c.folder);
    EXPECT_EQ(options.complaint, c.complaint);

    // The program acts on what it read: help and version on standard output with status 0, a
    // wrong command line on standard error with status 2, and nothing else.
    if (c.action == Action::Run || c.action == Action::Keys)
        return;
    ScratchDirectory folder;
    ProgramProcess program(folder.path(), {"PATH=/usr/bin:/bin"}, {},
                           std::vector<std::string>(c.words.begin(), c.words.end()));
    program.endInput();
    // Only Help, Version and Refuse get this far, so whatever is not a refusal has to end with 0.
    EXPECT_EQ(program.wait(), c.action == Action::Refuse ? 2 : 0);
    // The empty string is for Refuse: a complaint must not appear on standard output, where a
    // script would take it for a result.
    EXPECT_EQ(program.output(), c.action == Action::Help      ? helpText()
                                : c.action == Action::Version ? versionText()
                                                              : "");
    EXPECT_EQ(program.error(), c.complaint);
    EXPECT_TRUE(filesIn(folder.path()).empty());
}

// Rows are named by position (Case0, Case1), as words with dashes cannot be test names, so a row
// put in the middle renumbers those after it. In "here --listi --list x" the option --list takes x
// as its value and "here" remains as the folder; with --li in its place the scan stops at the
// ambiguity and even the listing answer is lost. In "--no --list= -- --folder" the last word
// follows "--" and is therefore a folder. A comma is accepted in DIR but not in NAME, as "../a,b/
// x  " and "a,b/c,d" show.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(
        OptionCase{{}, Action::Run, {}, {}, {}, ""},
        OptionCase{{"--"}, Action::Run, {}, {}, {}, ""},
        OptionCase{{"--list=big", "--no-listing", "/srv/lists"},
                   Action::Run,
                   "big",
                   "n",
                   "/srv/lists",
                   ""},
        // Options and the folder in any order, abbreviations, a separate argument, "--".
        OptionCase{{"here", "--listi", "--li", "x"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("option '--li' is ambiguous; possibilities: '--list' '--listing'")},
        OptionCase{{"here", "--listi", "--list", "x"}, Action::Run, "x", "y", "here", ""},
        OptionCase{{"--no", "--list=", "--", "--folder"}, Action::Run, "", "n", "--folder", ""},
        // The last of --listing and --no-listing counts.
        OptionCase{{"--no-listing", "--listing"}, Action::Run, {}, "y", {}, ""},
        // Typed answers lose their leading blanks and trailing spaces; quotes are kept off.
        OptionCase{{"--list=  name  "}, Action::Run, "name", {}, {}, ""},
        OptionCase{{"--list=\"a b\""}, Action::Run, "a b", {}, {}, ""},
        OptionCase{{"--he"}, Action::Help, {}, {}, {}, ""},
        OptionCase{{"-h", "--bogus"}, Action::Help, {}, {}, {}, ""},
        OptionCase{{"-V"}, Action::Version, {}, {}, {}, ""},
        OptionCase{{"--vers"}, Action::Version, {}, {}, {}, ""},
        OptionCase{{"--keys"}, Action::Keys, {}, {}, {}, ""},
        OptionCase{{"--x"}, Action::Refuse, {}, {}, {}, tryHelp("unrecognized option '--x'")},
        OptionCase{
            {"--bogus=1"}, Action::Refuse, {}, {}, {}, tryHelp("unrecognized option '--bogus=1'")},
        OptionCase{{"-q"}, Action::Refuse, {}, {}, {}, tryHelp("invalid option -- 'q'")},
        OptionCase{{"--list"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("option '--list' requires an argument")},
        OptionCase{{"--help=yes"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("option '--help' doesn't allow an argument")},
        OptionCase{{"--he=yes"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("option '--help' doesn't allow an argument")},
        OptionCase{{"one", "two"}, Action::Refuse, {}, {}, {}, tryHelp("extra operand 'two'")},
        // DIR/NAME: the folder up to the last slash, the name as typed after it.
        OptionCase{{"--list=/srv/long lists/big"}, Action::Run, "big", {}, "/srv/long lists", ""},
        OptionCase{{"--list=/big"}, Action::Run, "big", {}, "/", ""},
        OptionCase{{"--list=../a,b/  x  "}, Action::Run, "x", {}, "../a,b", ""},
        OptionCase{{"--list=sub/"}, Action::Run, "", {}, "sub", ""},
        OptionCase{{"--list=sub/x", "--list=y"}, Action::Run, "y", {}, {}, ""},
        OptionCase{{"--list=sub\\x"}, Action::Run, "sub\\x", {}, {}, ""},
        OptionCase{{"here", "--list=sub/x"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("--list=DIR/NAME names the folder to run in; give no FOLDER with it")},
        OptionCase{{"--list=a,b/c,d"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("--list: the name must be one answer (no comma, at most one quoted "
                           "part)")},
        // A name that could not have been typed as one answer.
        OptionCase{{"--list=a,b"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("--list: the name must be one answer (no comma, at most one quoted "
                           "part)")},
        OptionCase{{"--list=a\tb"},
                   Action::Refuse,
                   {},
                   {},
                   {},
                   tryHelp("--list: the name holds a control character")}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Can share the fixture's name, because the parameterized tests are registered under the prefix
// Options/.
TEST(CommandLine, HelpFitsEightyColumnsAndNamesEveryOption) {
    std::istringstream help(helpText());
    // getline takes off the line feed, so a line of exactly 80 characters passes and one of 81
    // fails.
    for (std::string line; std::getline(help, line);)
        EXPECT_LE(line.size(), 80u) << line;
    // This list is kept by hand: a new option is not looked for in the help until it is added
    // here. A mention anywhere in the text is enough.
    for (const char* option : {"--list=NAME", "--list=DIR/NAME", "--listing", "--no-listing",
                               "--help", "--version", "--keys", "FOLDER"})
        EXPECT_NE(helpText().find(option), std::string::npos) << option;
}

// The backup the help names in its example is the file the name rules make of the list's.
TEST(CommandLine, HelpNamesTheBackupAsTheNameRulesMakeIt) {
    // The backup name still has its long form here, and examineCommandFileName applies the
    // short-name rules: "people-lst" is cut to its first eight characters, "people-l".
    const Outcome<FileName> backup = examineCommandFileName(ListNames::of("people").backup);
    // Has to be an ASSERT: the next line reads through the outcome, which needs a value in it.
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->components.back(), "people-l.old");
    std::string help = helpText();
    // Line breaks become blanks so that the example is still found if the paragraph is wrapped in
    // the middle of it.
    std::replace(help.begin(), help.end(), '\n', ' ');
    EXPECT_NE(help.find("people.lst is backed up to " + backup->components.back()),
              std::string::npos)
        << help;
}

}  // namespace

}  // namespace kelvora
