// KELVORA_STAGE_TIMES names a file to which a run appends how long each stage took, for the
// benchmarks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/run_support.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

// Runs the whole program once with the variable naming a file that already holds one line, then
// reads that file back as pairs of name and seconds.
TEST(StageTimes, EachStageAppendsItsNameAndSeconds) {
    ScratchDirectory dir;
    writeFile("dir.lst", joined(mixedCaseRecords(30)));
    // This line must come back first, as "earlier" in the expected names: a run that truncated the
    // file would lose it.
    writeFile("times", "earlier 1.0\n");

    std::vector<std::string> environment = runEnvironment();
    environment.push_back("KELVORA_STAGE_TIMES=" + (dir.path() / "times").string());
    ProgramProcess run(dir.path(), environment);
    run.type("\ry\r");
    run.endInput();
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(run.error(), "");

    std::istringstream lines(readFile("times"));
    std::vector<std::string> stages;
    std::string stage;
    for (double seconds = 0; lines >> stage >> seconds;) {
        stages.push_back(stage);
        EXPECT_GE(seconds, 0) << stage;
        EXPECT_LT(seconds, 60) << stage;
    }
    // A value that is not a number also ends the loop, but before the end of the text, and eof()
    // is then false.
    EXPECT_TRUE(lines.eof());
    EXPECT_EQ(stages, (std::vector<std::string>{"earlier", "export", "filter", "sort", "reorder",
                                                "rebuild", "listing"}));
}

}  // namespace

}  // namespace kelvora
