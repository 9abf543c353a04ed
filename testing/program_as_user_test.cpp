#include "testing/program_as_user.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testing/call_trace.h"
#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/scratch_directory.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

/// A list record with blank texts and the sort text `sort`.
std::string recordSortedBy(const std::string& sort) {
    return std::string(60, ' ') + sort + std::string(36 - sort.size(), ' ');
}

/// Hides the build's folder behind an empty one only root may enter, as a checkout in root's
/// home is hidden from every other user.
bool hideTheBuild() {
    return privateMounts() && ::mount("none", KELVORA_BINARY_DIR, "tmpfs", 0, "mode=0700") == 0;
}

// A user who cannot reach the build runs the program, the interpreter it starts through COMSPEC,
// the library preloaded into both and kelvora-list all the same.
TEST(ProgramAs, RunsEveryProgramItIsGivenWhereverTheBuildLies) {
    ScratchDirectory dir;
    writeFile("dir.lst",
              recordSortedBy("zebra") + recordSortedBy("Apple") + recordSortedBy("mango"));
    ASSERT_EQ(::chown(".", alice.uid, alice.group), 0);
    ASSERT_EQ(::chown("dir.lst", alice.uid, alice.group), 0);
    const std::filesystem::path trace = dir.path() / "trace";
    std::vector<std::string> environment = runEnvironment();
    for (const std::string& entry : callFaultEnvironment(trace))
        environment.push_back(entry);

    ProgramProcess sorting = programAs(alice, dir.path(), environment, hideTheBuild);
    const HeadlessRun run = finishHeadless(sorting, "\rn\r");
    if (run.status == childSetupRefused)
        GTEST_SKIP() << run.error;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(readFile("dir.lst"),
              recordSortedBy("Apple") + recordSortedBy("mango") + recordSortedBy("zebra"));
    std::set<std::string> traced;
    for (const TracedCall& call : tracedCalls(trace))
        traced.insert(call.program);
    EXPECT_EQ(traced, (std::set<std::string>{"kelvora", "kelvora-command"}));

    ProgramProcess check =
        programAs(alice, dir.path(), {}, hideTheBuild, {"check", "dir.lst"}, listToolPath());
    check.endInput();
    EXPECT_EQ(check.wait(), 0) << check.error();
}

// A run that cannot be had ends before the program starts, with the reason the test skips with.
TEST(ProgramAs, RefusedSetUpEndsTheRunWithTheReason) {
    ScratchDirectory dir;
    ProgramProcess mounted = programAs(alice, dir.path(), runEnvironment(), [] {
        errno = EROFS;
        return false;
    });
    mounted.endInput();
    EXPECT_EQ(mounted.wait(), childSetupRefused);
    EXPECT_EQ(mounted.error(), "the system refused the set-up of the run: Read-only file system\n");

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: setresuid to the unprivileged user";
    // Once the child is nobody, it may not become anyone else.
    ProgramProcess unprivileged = programAs(alice, dir.path(), runEnvironment(), becomeNobody);
    unprivileged.endInput();
    EXPECT_EQ(unprivileged.wait(), childSetupRefused);
    EXPECT_EQ(unprivileged.error(),
              "cannot become uid 64001 (needs root): Operation not permitted\n");
}

}  // namespace

}  // namespace kelvora
