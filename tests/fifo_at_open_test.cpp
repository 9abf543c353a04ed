// No open of the run's files can wait: a FIFO put in a file's place in the instant between the
// run's look at it and its open is refused like one that was there from the start, and the run
// ends instead of waiting for a reader or a writer that never comes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testing/built_programs.h"
#include "testing/call_trace.h"
#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/program_process.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

struct SwappedFile {
    const char* name;
    /// Which program opens it, how, and the file's name in the folder.
    const char* program;
    const char* call;
    const char* file;
    /// A work file the run would write after it.
    const char* later;
    friend void PrintTo(const SwappedFile& file, std::ostream* out) { *out << file.name; }
};

class FifoAtOpen : public ::testing::TestWithParam<SwappedFile> {};

TEST_P(FifoAtOpen, IsRefusedAndTheRunEnds) {
    const SwappedFile& swapped = GetParam();
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    fs::copy_file(exampleListPath(), "dir.lst");
    writeFile("dir-lst.old", "an old backup");
    const fs::path trace =
        fs::temp_directory_path() / ("kv-fifo-trace-" + std::to_string(getpid()));
    const std::string rule = std::string(swapped.program) + ":" + swapped.call + ":" +
                             (folder / swapped.file).string() + ":1:FIFO";
    std::vector<std::string> environment = runEnvironment();
    for (const std::string& entry : callFaultEnvironment(trace, rule))
        environment.push_back(entry);

    ProgramProcess run(folder, environment);
    run.type("\rn\r");
    run.endInput();
    const int status = run.wait(std::chrono::seconds(30));

    bool swappedIn = false;
    for (const TracedCall& call : tracedCalls(trace))
        swappedIn = swappedIn || (call.result == "FIFO" && call.program == swapped.program);
    fs::remove(trace);
    EXPECT_TRUE(swappedIn) << "the file was never opened that way";
    EXPECT_EQ(status, 0) << "the run waited on the FIFO";
    EXPECT_EQ(fs::status(folder / swapped.file).type(), fs::file_type::fifo);
    EXPECT_FALSE(fs::exists(folder / swapped.later)) << "the run went on past the FIFO";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FifoAtOpen,
    ::testing::Values(
        SwappedFile{"ListReadByTheProgram", "kelvora", "open", "dir.lst", "sortdir"},
        SwappedFile{"ListCopiedByTheInterpreter", "kelvora-command", "open", "dir.lst", "sortdir"},
        SwappedFile{"BackupCheckedByTheProgram", "kelvora", "open", "dir-lst.old", "sortdir"},
        SwappedFile{"WorkFileWrittenByTheProgram", "kelvora", "create", "sortdir", "sortdir2"},
        SwappedFile{"SortOutputRedirected", "kelvora-command", "create", "sortdir3", "sortdir4"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
