// A relative COMSPEC names the interpreter from the folder the built program was started in, as
// it was typed there, never from the FOLDER the program enters, where another user could have
// put a program of theirs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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

namespace fs = std::filesystem;

struct RelativeComspec {
    std::string name;
    std::string comspec;
    /// The start folder holds bin/kelvora-command, the real interpreter.
    bool inStartFolder;
    /// The start folder has been removed before the program starts.
    bool startFolderGone;
    int status;
    /// Every line on standard error; "{start}" stands for the start folder.
    std::vector<std::string> errors;
};

void PrintTo(const RelativeComspec& c, std::ostream* os) {
    *os << c.name;
}

std::string withStartFolder(std::string line, const std::string& start) {
    const std::string mark = "{start}";
    if (const std::size_t at = line.find(mark); at != std::string::npos)
        line.replace(at, mark.size(), start);
    return line;
}

class RelativeInterpreter : public ::testing::TestWithParam<RelativeComspec> {};

TEST_P(RelativeInterpreter, IsFoundFromTheStartFolder) {
    const RelativeComspec& c = GetParam();
    ScratchDirectory scratch;
    const fs::path start = scratch.path() / "start";
    const fs::path folder = scratch.path() / "lists";
    fs::create_directories(start / "bin");
    if (c.inStartFolder)
        fs::create_symlink(interpreterProgramPath(), start / "bin/kelvora-command");
    // Another user's program where the relative name would lead inside the folder.
    fs::create_directories(folder / "bin");
    const fs::path planted = folder / "bin/kelvora-command";
    const fs::path plantedRan = scratch.path() / "planted-ran";
    writeFile(planted, "#!/bin/sh\ntouch '" + plantedRan.string() + "'\n");
    fs::permissions(planted, fs::perms(0755));
    const std::vector<std::string> records = mixedCaseRecords(30);
    writeFile(folder / "dir.lst", joined(records));

    ProgramProcess run(start, runEnvironment(c.comspec),
                       [&] {
                           if (c.startFolderGone)
                               fs::remove_all(start);
                       },
                       {"--list=dir", "--no-listing", folder.string()});
    run.endInput();
    EXPECT_EQ(run.wait(), c.status) << run.error();
    std::vector<std::string> errors;
    for (const std::string& line : c.errors)
        errors.push_back(withStartFolder(line, start.string()));
    EXPECT_EQ(linesOf(run.error()), errors);
    EXPECT_FALSE(fs::exists(plantedRan)) << "the program in the folder ran";
    EXPECT_EQ(readFile(folder / "dir.lst"),
              joined(c.status == 0 ? sortedRecords(records) : records));
}

INSTANTIATE_TEST_SUITE_P(
    Comspec, RelativeInterpreter,
    ::testing::Values(
        RelativeComspec{"RelativeToTheStartFolder", "bin/kelvora-command", true, false, 0, {}},
        RelativeComspec{
            "OnTheDriveRelativeToTheStartFolder", "C:bin\\kelvora-command", true, false, 0, {}},
        // Only the folder has one: it is not the one typed.
        RelativeComspec{"OnlyInTheFolder",
                        "bin/kelvora-command",
                        false,
                        false,
                        1,
                        {"kelvora: error 5: Illegal function call: {start}/bin/kelvora-command: "
                         "No such file or directory",
                         "kelvora: error 52: Bad file name or number: channel 2 is not open "
                         "(follows error 5)",
                         "kelvora: error 52: Bad file name or number: channel 2 is not open "
                         "(follows error 5)"}},
        // Relative to nothing that can be found again: refused before the folder is entered.
        RelativeComspec{"StartFolderGone",
                        "bin/kelvora-command",
                        true,
                        true,
                        1,
                        {"kelvora: COMSPEC 'bin/kelvora-command' is relative to the folder "
                         "kelvora was started in, which cannot be found: No such file or "
                         "directory"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
