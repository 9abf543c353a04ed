// The built program answered from its options: no key read when both questions are answered,
// nothing drawn when standard output is not a terminal, the exit status telling a script whether
// an error was met, and the run ending where it would ask an answered question again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
                     "kelvora: error 52: Bad file name or number: channel 2 is not open",
                     "kelvora: error 52: Bad file name or number: channel 2 is not open"},
                    false,
                    false},
        // A list name without a list: the trap would go back to the name question, which the
        // option answered, so the run ends.
        AnsweredRun{"NoSuchListEndsInsteadOfAskingAgain",
                    {"--list=other", "--listing", "lists"},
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
                    {"kelvora: error 64: Bad file name: dir.lst.lst: is not a valid file name"},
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

TEST(Answered, AFolderThatCannotBeEnteredIsRefused) {
    ScratchDirectory scratch;
    ProgramProcess run(scratch.path(), {"PATH=/usr/bin:/bin"}, {},
                       {"--list=dir", "--no-listing", "missing"});
    run.endInput();
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(run.error(), "kelvora: cannot run in 'missing': No such file or directory\n");
    EXPECT_TRUE(filesIn(scratch.path()).empty());
}

}  // namespace

}  // namespace kelvora
