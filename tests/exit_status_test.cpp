// Exit statuses: the program ends with 0 however a run ends, also when a file-size limit stops
// one of its writes; the interpreter with 0 when its command did its work, 1 when it did not and
// 2 for arguments that are not /C and a command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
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

TEST(ExitStatus, OfTheProgramIsZeroHoweverTheRunEnds) {
    const struct {
        const char* name;
        const char* keys;
    } cases[] = {
        {"normal end", "\rn\r"},
        {"Ctrl+C", "\r\x03x"},
        {"error shown on row 23, then the input runs out", "nosuch\r"},
        {"bad file name, then the listing declined", "a<b\rn\r"},
    };
    for (const auto& c : cases) {
        ScratchDirectory dir;
        fs::copy_file(exampleListPath(), "dir.lst");
        ProgramProcess run(dir.path(), runEnvironment());
        run.type(c.keys);
        run.endInput();
        EXPECT_EQ(run.wait(), 0) << c.name << "\n" << run.output();
    }
}

// A file-size limit makes the program's own write fail, as a full disk, instead of ending it.
TEST(ExitStatus, OfTheProgramIsZeroWhenAFileSizeLimitStopsAWrite) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(40);
    writeFile("dir.lst", joined(records));
    // Room for the list and its backup, not for the export's 106-byte lines.
    constexpr rlim_t limit = 4000;
    ProgramProcess run(dir.path(), runEnvironment(), [] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
    });
    run.type("\rn\r");
    run.endInput();
    EXPECT_EQ(run.wait(), 0);
    EXPECT_NE(run.error().find("error 61: Disk full"), std::string::npos) << run.error();
    EXPECT_EQ(readFile("dir.lst"), joined(records));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
}

// What --help and --version print cannot be lost without a word: a full output fails them.
TEST(ExitStatus, OfHelpAndVersionIsOneWhenTheirTextCannotBeWritten) {
    ScratchDirectory dir;
    for (const char* option : {"--help", "--version", "-h", "-V"}) {
        ProgramProcess run(dir.path(), ownEnvironment,
                           [] {
                               const int full = ::open("/dev/full", O_WRONLY);
                               ::dup2(full, 1);
                           },
                           {option});
        run.endInput();
        EXPECT_EQ(run.wait(), 1) << option;
        EXPECT_EQ(run.error(), "kelvora: write error: No space left on device\n") << option;
    }
}

/// The interpreter's exit status for `arguments` (after its own name), run in the current
/// folder with its output thrown away, and whether it wrote to standard error.
struct InterpreterEnd {
    int status = -1;
    bool complained = false;
};
InterpreterEnd interpreterEnd(const std::vector<std::string>& arguments) {
    ProgramProcess run(fs::current_path(), ownEnvironment, {}, arguments, interpreterProgramPath());
    run.endInput();
    const int status = run.wait();
    return {status, !run.error().empty()};
}

TEST(ExitStatus, OfTheInterpreterTellsWorkDoneFromNotDoneFromMisuse) {
    ScratchDirectory dir;
    writeFile("a", "alpha\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        bool complained;
    } cases[] = {
        {{"/C", "copy a b"}, 0, false},      {{"/c", "copy", "a", "c"}, 0, false},
        {{"/C", "copy nosuch b"}, 1, false}, {{"/C", "erase a"}, 1, false},
        {{"/C", "sort < nosuch"}, 1, false}, {{"copy", "a", "b"}, 2, true},
        {{"/K", "copy a b"}, 2, true},       {{}, 2, true},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += "[" + argument + "]";
        const InterpreterEnd end = interpreterEnd(c.arguments);
        EXPECT_EQ(end.status, c.status) << shown;
        EXPECT_EQ(end.complained, c.complained) << shown;
    }
    EXPECT_EQ(readFile("b"), "alpha\n");
    EXPECT_EQ(readFile("c"), "alpha\n");
}

}  // namespace

}  // namespace kelvora
