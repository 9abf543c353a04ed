#include "testing/programs_for_any_user.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/program_process.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

/// How `program` ends when the unprivileged user starts it with the one argument `argument`, its
/// output and errors set aside: 127 when it cannot be started.
int statusAsNobody(const std::string& program, const char* argument) {
    ProgramProcess run(
        std::filesystem::current_path(), ownEnvironment,
        [] {
            if (!becomeNobody())
                ::_exit(childSetupRefused);
        },
        {argument}, program);
    run.endInput();
    return run.wait();
}

// The unprivileged user starts the copies wherever the build lies; a program is copied only once
// it is asked for, and the copies go with the object.
TEST(ProgramsForAnyUser, StartAsTheUnprivilegedUserAndGoAfterwards) {
    std::filesystem::path folder;
    {
        ProgramsForAnyUser copies;
        folder = std::filesystem::path(copies.program()).parent_path();
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"kelvora"});
        const std::vector<int> statuses{statusAsNobody(copies.program(), "--version"),
                                        statusAsNobody(copies.interpreter(), "/X"),
                                        statusAsNobody(copies.listTool(), "--version")};
        if (statuses.front() == childSetupRefused)
            GTEST_SKIP() << "needs root: setresuid to the unprivileged user";
        // The interpreter refuses a switch other than /C with status 2.
        EXPECT_EQ(statuses, (std::vector<int>{0, 2, 0}));
        EXPECT_EQ(filesIn(folder),
                  (std::vector<std::string>{"kelvora", "kelvora-command", "kelvora-list"}));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace

}  // namespace kelvora
