/*
 * Runs parseListCommandLine over a table of command lines, each a test of its own, and compares
 * every field of the result; a separate test looks at the help and version texts. A row holds the
 * words after the program's name and what they should give, and the test body adds the name and
 * the closing null pointer. Complaints are compared to the letter, so new wording in the parser
 * needs the same change here. What getopt_long itself writes to standard error is not compared.
 */
#include "lists/list_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {

namespace {

using Action = ListCommandLine::Action;

// An empty `why` stands for a fault getopt_long has already reported, where the complaint is the
// pointer to --help alone. The program's name is spelled out here, so changing it in the parser
// makes the refusal rows fail.
std::string tryHelp(const std::string& why) {
    return (why.empty() ? "" : "kelvora-list: " + why + "\n") +
           "Try 'kelvora-list --help' for more information.\n";
}

// The rows fill these fields by position, so a new field belongs at the end, or every row has to
// change.
struct LineCase {
    std::vector<const char*> words;  ///< after the program's name
    Action action;
    std::string list;
    char delimiter;
    bool header;
    bool replace;
    std::string complaint;
};

// GoogleTest finds this through the namespace of LineCase and shows a failing row as the command
// line one would type.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << "kelvora-list";
    for (const char* word : c.words)
        *os << ' ' << word;
}

class ListCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ListCommandLineTest, IsReadTheGnuWay) {
    const LineCase& c = GetParam();
    // The name has a folder in front, while the expected complaints begin with plain
    // "kelvora-list: ", which shows that argv[0] does not reach them.
    std::vector<const char*> argv{"/usr/bin/kelvora-list"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    argv.push_back(nullptr);
    // The closing null pointer is not counted: for "check a.lst" the vector holds four pointers
    // and argc is 3. Rows run in one process also depend on the parser starting a fresh scan each
    // time.
    const ListCommandLine line =
        parseListCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.list, c.list);
    EXPECT_EQ(line.delimiter, c.delimiter);
    EXPECT_EQ(line.header, c.header);
    EXPECT_EQ(line.replace, c.replace);
    EXPECT_EQ(line.complaint, c.complaint);
}

// "--rep" and "--hel" are accepted because just one long option begins with each. Refusal rows
// expect the default settings even when an option was read before the fault: "export --replace
// a.lst" gives `replace` false, and "check --tsv a.lst" gives a comma. The accented letter is a
// single character but two bytes in UTF-8, so it is refused for its length like "ab".
INSTANTIATE_TEST_SUITE_P(
    Lines, ListCommandLineTest,
    ::testing::Values(
        LineCase{{"export", "a.lst"}, Action::Export, "a.lst", ',', false, false, ""},
        LineCase{{"--tsv", "export", "--header", "a.lst"},
                 Action::Export,
                 "a.lst",
                 '\t',
                 true,
                 false,
                 ""},
        LineCase{{"import", "--rep", "--delimiter=;", "x/people.lst"},
                 Action::Import,
                 "x/people.lst",
                 ';',
                 false,
                 true,
                 ""},
        // The last of --tsv and --delimiter counts; "--" ends the options.
        LineCase{{"import", "--delimiter", "|", "--tsv", "--", "-odd.lst"},
                 Action::Import,
                 "-odd.lst",
                 '\t',
                 false,
                 false,
                 ""},
        LineCase{{"check", "a.lst"}, Action::Check, "a.lst", ',', false, false, ""},
        LineCase{{"--hel"}, Action::Help, "", ',', false, false, ""},
        LineCase{{"export", "-V", "--bogus"}, Action::Version, "", ',', false, false, ""},
        LineCase{{},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("missing command: export, import or check")},
        LineCase{{"list", "a.lst"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("unknown command 'list': export, import or check")},
        LineCase{{"import"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("missing LIST after 'import'")},
        LineCase{{"export", "a.lst", "b.lst"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("extra operand 'b.lst'")},
        LineCase{{"export", "--replace", "a.lst"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("option '--replace' is for import only, not for export")},
        LineCase{{"check", "--tsv", "a.lst"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("option '--tsv' is for export and import only, not for check")},
        LineCase{{"import", "--delimiter=ab", "a.lst"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("--delimiter: give one ASCII character other than a double quote or a "
                         "line end")},
        LineCase{{"import", "--delimiter=\"", "a.lst"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("--delimiter: give one ASCII character other than a double quote or a "
                         "line end")},
        LineCase{{"import", "--delimiter=\u00E9", "a.lst"},
                 Action::Refuse,
                 "",
                 ',',
                 false,
                 false,
                 tryHelp("--delimiter: give one ASCII character other than a double quote or a "
                         "line end")},
        // getopt_long has said what is wrong; only the pointer to --help is left.
        LineCase{
            {"export", "--bogus", "a.lst"}, Action::Refuse, "", ',', false, false, tryHelp("")},
        LineCase{{"export", "--delimiter"}, Action::Refuse, "", ',', false, false, tryHelp("")}));

TEST(ListCommandLineText, HelpFitsEightyColumnsAndVersionNamesTheProgram) {
    const std::string help = listHelpText();
    EXPECT_TRUE(help.starts_with("Usage: kelvora-list export"));
    std::size_t start = 0;
    // Each turn measures one line without its line feed and then steps past that feed. Text after
    // the last line feed would not be measured, so the help must end with one. The length is in
    // bytes, which equals columns only while the help is plain ASCII.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    // Only the major number is fixed, so this line needs a change when the version leaves 1.
    EXPECT_TRUE(listVersionText().starts_with("kelvora-list 1.")) << listVersionText();
}

}  // namespace

}  // namespace kelvora
