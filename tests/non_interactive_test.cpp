// The built program answered from its options: no key read when both questions are answered,
// nothing drawn when standard output is not a terminal, the exit status telling a script whether
// an error was met, and the run ending where it would ask an answered question again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

struct AnsweredRun {
    std::string name;
    std::vector<std::string> arguments;
    /// Typed on standard input; "closed" closes it instead.
    std::string keys;
    std::string comspec;
    int status;
    /// Every line on standard error.
    std::vector<std::string> errors;
    /// dir.lst ends sorted, else as it was.
    bool sorted;
    /// The file "dir" holds a listing.
    bool listing;
    /// A question is left to the keyboard.
    bool readsKeys = false;
};

void PrintTo(const AnsweredRun& c, std::ostream* os) {
    *os << c.name;
}

const std::string closedInput = "closed";

class Answered : public ::testing::TestWithParam<AnsweredRun> {};

TEST_P(Answered, RunsToItsEndAndSaysHowItWent) {
    const AnsweredRun& c = GetParam();
    ScratchDirectory scratch;
    const std::filesystem::path folder = scratch.path() / "lists";
    std::filesystem::create_directory(folder);
    const std::vector<std::string> records = mixedCaseRecords(30);
    writeFile(folder / "dir.lst", joined(records));
    writeFile(folder / "empty.lst", "");

    // Started outside the folder, which it is given as its argument.
    ProgramProcess run(
        scratch.path(), runEnvironment(c.comspec),
        [&] {
            if (c.keys == closedInput)
                ::close(0);
        },
        c.arguments);
    if (c.keys != closedInput)
        run.type(c.keys);
    run.endInput();
    EXPECT_EQ(run.wait(), c.status) << run.error();
    EXPECT_EQ(linesOf(run.error()), c.errors);
    // Standard output is not a terminal: a run without keys draws nothing, one with keys leaves
    // the final screen as text.
    EXPECT_EQ(run.output().empty(), !c.readsKeys);
    EXPECT_EQ(readFile(folder / "dir.lst"), joined(c.sorted ? sortedRecords(records) : records));
    EXPECT_EQ(readFile(folder / "dir").size() > 0, c.listing);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "sortdir"));
}

const std::string interpreter = interpreterProgramPath();

INSTANTIATE_TEST_SUITE_P(
    Options, Answered,
    ::testing::Values(
        AnsweredRun{"SortsWithoutInput",
                    {"--list=dir", "--no-listing", "lists"},
                    closedInput,
                    interpreter,
                    0,
                    {},
                    true,
                    false},
        AnsweredRun{"SortsAndListsIgnoringInput",
                    {"lists", "--listing", "--list="},
                    "x\r",
                    interpreter,
                    0,
                    {},
                    true,
                    true},
        // The interpreter cannot start: the backup fails, then the listing writer finds
        // nothing open, and the run ends there.
        AnsweredRun{"MissingInterpreter",
                    {"--list=dir", "--no-listing", "lists"},
                    closedInput,
                    "/no/such/interpreter",
                    1,
                    {"kelvora: error 5: Illegal function call: /no/such/interpreter: No such "
                     "file or directory",
                     "kelvora: error 52: Bad file name or number: channel 2 is not open "
                     "(follows error 5)",
                     "kelvora: error 52: Bad file name or number: channel 2 is not open "
                     "(follows error 5)"},
                    false,
                    false},
        // A list that turns out empty: the trap would go back to the name question, which the
        // option answered, so the run ends.
        AnsweredRun{"EmptyListEndsInsteadOfAskingAgain",
                    {"--list=empty", "--listing", "lists"},
                    closedInput,
                    interpreter,
                    1,
                    {"kelvora: error 62: Input past end of file: sortdir3: the file has no "
                     "more lines"},
                    false,
                    false},
        // An invalid name goes on to the listing stage, whose question is answered too.
        AnsweredRun{"InvalidNameStillLists",
                    {"--list=dir.lst", "--listing", "lists"},
                    closedInput,
                    interpreter,
                    1,
                    {"kelvora: error 64: Bad file name: dir.lst.lst: has a second dot "
                     "(\"dir.lst.lst\")"},
                    false,
                    true},
        // One answer alone: the other question is asked, and the exit status stays 0.
        AnsweredRun{"ListingAnsweredNameTyped",
                    {"--no-listing", "lists"},
                    "\r",
                    interpreter,
                    0,
                    {},
                    true,
                    false,
                    true},
        AnsweredRun{"NameAnsweredListingTypedErrorsStillZero",
                    {"--list=dir", "lists"},
                    "",
                    interpreter,
                    0,
                    {"kelvora: error 62: Input past end of file: the keyboard input has ended"},
                    true,
                    false,
                    true}),
    [](const auto& info) { return info.param.name; });

// Ordinary mistakes on the command line of a run without keys: each is told by its true cause,
// and one that leaves nothing to sort leaves nothing behind.
struct MistakeCase {
    std::string name;
    std::vector<std::string> arguments;
    int status;
    /// Every line on standard error.
    std::vector<std::string> errors;
    /// The files of the two folders afterwards: where the program starts and the other one.
    std::vector<std::string> startFiles;
    std::vector<std::string> otherFiles;
    /// people.lst in the other folder ends sorted.
    bool sorted;
    /// Puts what the case meets in the start folder, given its path.
    std::function<void(const std::filesystem::path&)> setUp = {};
};

void PrintTo(const MistakeCase& c, std::ostream* os) {
    *os << c.name;
}

class Mistakes : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(Mistakes, AreToldByTheirCause) {
    const MistakeCase& c = GetParam();
    ScratchDirectory scratch;
    const std::filesystem::path start = scratch.path() / "lists";
    // Longer than eight characters: the name rules could not reach it.
    const std::filesystem::path other = scratch.path() / "longfoldername";
    std::filesystem::create_directory(start);
    std::filesystem::create_directory(other);
    const std::vector<std::string> records = mixedCaseRecords(30);
    writeFile(start / "dir.lst", joined(records));
    writeFile(other / "people.lst", joined(records));
    if (c.setUp)
        c.setUp(start);

    ProgramProcess run(start, runEnvironment(), {}, c.arguments);
    run.endInput();
    EXPECT_EQ(run.wait(), c.status) << run.error();
    EXPECT_EQ(linesOf(run.error()), c.errors);
    EXPECT_EQ(filesIn(start), c.startFiles);
    EXPECT_EQ(filesIn(other), c.otherFiles);
    EXPECT_EQ(readFile(other / "people.lst"), joined(c.sorted ? sortedRecords(records) : records));
}

const std::vector<std::string> onlyTheList = {"dir.lst"};
const std::vector<std::string> onlyPeople = {"people.lst"};
const std::vector<std::string> afterASortOfPeople = {
    "dir", "dir.lst", "people-l.old", "people.lst", "sortdir", "sortdir2", "sortdir3", "sortdir4"};
const std::string tryHelp = "Try 'kelvora --help' for more information.";

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Mistakes,
    ::testing::Values(
        MistakeCase{"MissingListIsRefusedBeforeAnythingIsMade",
                    {"--list=peple", "--no-listing"},
                    1,
                    {"kelvora: peple.lst: no such list file"},
                    onlyTheList,
                    onlyPeople,
                    false},
        MistakeCase{"MissingListIsRefusedAlsoWithTheListingLeftToAsk",
                    {"--list=PEPLE"},
                    1,
                    {"kelvora: PEPLE.lst: no such list file"},
                    onlyTheList,
                    onlyPeople,
                    false},
        // DIR/NAME runs in DIR, which is a Linux path, whatever its length.
        MistakeCase{"FolderInTheListName",
                    {"--list=../longfoldername/people", "--no-listing"},
                    0,
                    {},
                    onlyTheList,
                    afterASortOfPeople,
                    true},
        MistakeCase{"MissingListInTheNamedFolder",
                    {"--list=../longfoldername/peple", "--no-listing"},
                    1,
                    {"kelvora: peple.lst: no such list file"},
                    onlyTheList,
                    onlyPeople,
                    false},
        MistakeCase{"NamedFolderMissing",
                    {"--list=../nowhere/people", "--no-listing"},
                    1,
                    {"kelvora: cannot run in '../nowhere': No such file or directory"},
                    onlyTheList,
                    onlyPeople,
                    false},
        MistakeCase{"FolderGivenTwice",
                    {"--list=../longfoldername/people", "--no-listing", "."},
                    2,
                    {"kelvora: --list=DIR/NAME names the folder to run in; give no FOLDER "
                     "with it",
                     tryHelp},
                    onlyTheList,
                    onlyPeople,
                    false},
        // A name the rules refuse says which rule; the run goes on to the listing stage.
        MistakeCase{"NameTooLongBeforeItsDot",
                    {"--list=addresses", "--no-listing"},
                    1,
                    {"kelvora: error 64: Bad file name: addresses.lst: has 9 characters before a "
                     "dot (\"addresses\"); a name has at most 8"},
                    {"dir", "dir.lst"},
                    onlyPeople,
                    false},
        // There, but not to be reached: the system's reason, not "no such list file".
        MistakeCase{"ListThatIsASymlinkToItself",
                    {"--list=loop", "--no-listing"},
                    1,
                    {"kelvora: error 75: Path/File access error: loop.lst: Too many levels of "
                     "symbolic links",
                     "kelvora: error 52: Bad file name or number: channel 2 is not open (follows "
                     "error 75)",
                     "kelvora: error 52: Bad file name or number: channel 2 is not open (follows "
                     "error 75)"},
                    {"dir.lst", "loop.lst"},
                    onlyPeople,
                    false,
                    [](const std::filesystem::path& start) {
                        std::filesystem::create_symlink("loop.lst", start / "loop.lst");
                    }}),
    [](const auto& info) { return info.param.name; });

// A blank sort text ends the sort there, as the rule is; a run without keys says so on standard
// error as a notice, and stays a success. A run at the keyboard shows the screen it always did.
struct BlankSortTextCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string keys;
    /// The record whose sort text is blank, of 300.
    std::size_t blankRecord;
    std::vector<std::string> errors;
    int status = 0;
};

void PrintTo(const BlankSortTextCase& c, std::ostream* os) {
    *os << c.name;
}

class BlankSortText : public ::testing::TestWithParam<BlankSortTextCase> {};

TEST_P(BlankSortText, IsANoticeInARunWithoutKeys) {
    const BlankSortTextCase& c = GetParam();
    ScratchDirectory scratch;
    std::vector<std::string> records = mixedCaseRecords(300);
    records[c.blankRecord - 1] = record("blank", "sort text", "");
    writeFile("dir.lst", joined(records));

    ProgramProcess run(scratch.path(), runEnvironment(), {}, c.arguments);
    run.type(c.keys);
    run.endInput();
    EXPECT_EQ(run.wait(), c.status) << run.error();
    EXPECT_EQ(linesOf(run.error()), c.errors);
    // Sorted up to the blank sort text, the rest where it was.
    std::vector<std::string> expected(records.begin(), records.begin() + (c.blankRecord - 1));
    expected = sortedRecords(expected);
    expected.insert(expected.end(), records.begin() + (c.blankRecord - 1), records.end());
    EXPECT_EQ(readFile("dir.lst"), joined(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BlankSortText,
    ::testing::Values(
        BlankSortTextCase{"WithoutKeys",
                          {"--list=dir", "--no-listing"},
                          "",
                          136,
                          {"kelvora: records from 136 on are left in place: record 136 has a "
                           "blank sort text"}},
        BlankSortTextCase{"InTheLastRecord",
                          {"--list=dir", "--listing"},
                          "",
                          300,
                          {"kelvora: records from 300 on are left in place: record 300 has a "
                           "blank sort text"}},
        // Nothing to sort: the empty result's road, after the notice.
        BlankSortTextCase{"InTheFirstRecord",
                          {"--list=dir", "--no-listing"},
                          "",
                          1,
                          {"kelvora: records from 1 on are left in place: record 1 has a "
                           "blank sort text",
                           "kelvora: error 62: Input past end of file: sortdir3: the file has no "
                           "more lines"},
                          1},
        BlankSortTextCase{"AtTheKeyboard", {}, "\rn\r", 136, {}},
        BlankSortTextCase{"ListingLeftToTheKeyboard", {"--list=dir"}, "n\r", 136, {}}),
    [](const auto& info) { return info.param.name; });

TEST(Answered, AFolderThatCannotBeEnteredIsRefused) {
    ScratchDirectory scratch;
    ProgramProcess run(scratch.path(), runEnvironment(), {},
                       {"--list=dir", "--no-listing", "missing"});
    run.endInput();
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.error(), "kelvora: cannot run in 'missing': No such file or directory\n");
    EXPECT_TRUE(filesIn(scratch.path()).empty());
}

}  // namespace

}  // namespace kelvora
