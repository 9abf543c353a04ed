// A command interpreter that leaves a process behind writing to its output: the run still ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/run_support.h"

namespace kelvora {

namespace {

TEST(StrayOutput, AWriterLeftByTheInterpreterCannotStopTheRun) {
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(49);
    writeFile("dir.lst", joined(records));
    // The interpreter's stand-in and the writers' numbers live outside the list's folder.
    const std::filesystem::path tools = dir.path().string() + ".tools";
    std::filesystem::create_directory(tools);
    const std::filesystem::path writers = tools / "writers";
    const std::filesystem::path script = tools / "leaves-a-writer";
    writeFile(script, "#!/bin/sh\n( yes & echo $! >> " + writers.string() + " )\nexec " +
                          interpreterProgramPath() + " \"$@\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);

    ProgramProcess run(dir.path(), runEnvironment(script.string()));
    run.type("\rn\r");
    run.endInput();
    const int status = run.wait();

    std::ifstream started(writers);
    int writerCount = 0;
    for (pid_t pid = 0; started >> pid; ++writerCount)
        ::kill(pid, SIGKILL);
    std::filesystem::remove_all(tools);
    EXPECT_EQ(status, 0) << "the run did not end";
    EXPECT_EQ(writerCount, 3) << "one writer for each command";
    EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
}

}  // namespace

}  // namespace kelvora
