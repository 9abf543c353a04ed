#include "testing/program_process.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/run_environment.h"
#include "testing/scratch_directory.h"

namespace kelvora {

// A program that ends without reading what the test types (here one whose command line only asks
// for its version) leaves the keys unread; typing them is a failed write, not the end of the test.
TEST(ProgramProcess, KeysTypedAfterTheProgramEndedAreRefusedAndTheTestGoesOn) {
    ScratchDirectory dir;
    ProgramProcess run(dir.path(), runEnvironment(), {}, {"--version"});
    ASSERT_EQ(run.wait(), 0);
    EXPECT_FALSE(run.type(std::string(1 << 20, 'x')));
    EXPECT_EQ(run.wait(), 0);
}

}  // namespace kelvora
