// The program under limits of memory and stack: memory the system refuses anywhere is error 7,
// told on standard error, and the run loses nothing; a small stack is enough. The programs run
// here are built without the sanitizers, whose shadow memory and larger frames no such limit
// allows.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testing/call_trace.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kibibyte = 1024;

/// The status of a run whose exec failed, or whose loader gave up before the program began.
constexpr int execFailed = 127;

enum class Expect {
    /// Sorted, or refused with error 7 and nothing changed; at the lower limits the second, at
    /// the higher ones the first.
    SortsOrRunsOutOfMemory,
    /// Sorted at every limit of the range.
    Sorts,
};

struct LimitCase {
    const char* name;
    int resource;
    /// The limits tried: from `to` down in steps of `step` to `from`.
    rlim_t from;
    rlim_t to;
    rlim_t step;
    Expect expect;
    /// Rules for the fault library; none when empty.
    const char* faults = "";
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

/// How a run under a limit ended.
struct LimitedRun {
    int status;
    std::string error;
};

/// Runs the plain `program` (the program by default) in `folder` with `resource` limited to
/// `bytes`, with `arguments` and the fault library's rules `faults`.
LimitedRun runLimited(const fs::path& folder, int resource, rlim_t bytes,
                      const std::vector<std::string>& arguments, const std::string& faults,
                      const std::string& program = KELVORA_PLAIN_PROGRAM) {
    std::vector<std::string> environment = runEnvironment(KELVORA_PLAIN_INTERPRETER);
    if (!faults.empty()) {
        for (const std::string& entry : callFaultEnvironment(folder / "calls.trace", faults))
            environment.push_back(entry);
    }
    ProgramProcess run(
        folder, environment,
        [&] {
            const rlimit bound{bytes, bytes};
            if (::setrlimit(resource, &bound) != 0)
                std::_Exit(126);
        },
        arguments, program);
    run.endInput();
    return {run.wait(), run.error()};
}

class MemoryLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MemoryLimits, RunOutOfMemoryAsError7AndLoseNothing) {
    const LimitCase& c = GetParam();
    const std::vector<std::string> records = mixedCaseRecords(300);
    int sorted = 0;
    int outOfMemory = 0;
    int started = 0;
    for (rlim_t bytes = c.to; bytes >= c.from; bytes -= c.step) {
        ScratchDirectory dir;
        writeFile("dir.lst", joined(records));
        const LimitedRun run =
            runLimited(dir.path(), c.resource, bytes, {"--list=dir", "--listing"}, c.faults);
        // Below what the loader needs to map the program and its libraries the program never
        // runs: the exec or the loader refuses, and there is nothing of its own to see.
        if (run.status == execFailed)
            continue;
        ++started;
        const std::string at = std::to_string(bytes / kibibyte) + " KiB";
        if (run.status == 0) {
            ++sorted;
            EXPECT_EQ(run.error, "") << at;
            EXPECT_EQ(readFile("dir.lst"), joined(sortedRecords(records))) << at;
            EXPECT_FALSE(readFile("dir").empty()) << at;
            continue;
        }
        // Never ended by a signal (std::terminate's abort among them), however early it ran out.
        ASSERT_EQ(run.status, 1) << at << ": " << run.error;
        ASSERT_NE(c.expect, Expect::Sorts) << at << ": " << run.error;
        ++outOfMemory;
        EXPECT_EQ(run.error.substr(0, 31), "kelvora: error 7: Out of memory")
            << at << ": " << run.error;
        EXPECT_EQ(readFile("dir.lst"), joined(records)) << at;
        if (fs::exists("dir-lst.old")) {
            EXPECT_EQ(readFile("dir-lst.old"), joined(records)) << at;
        }
    }
    ASSERT_GT(started, 0) << "the program did not start within the limits";
    EXPECT_GT(sorted, 0) << "no limit of the range was enough";
    if (c.expect == Expect::SortsOrRunsOutOfMemory) {
        EXPECT_GT(outOfMemory, 0) << "no limit of the range was too small";
    }
}

// The interpreter on its own, from where it sorts down to where it cannot be started (about 6.1
// MiB): it sorts, or says the system refused it memory as it does for any refusal, however early
// that comes.
TEST(InterpreterUnderMemoryLimits, SortsOrRunsOutOfMemoryHoweverEarly) {
    const std::string lines = "kale\nApple\nbirch\n";
    int sorted = 0;
    int outOfMemory = 0;
    for (rlim_t bytes = 6656 * kibibyte; bytes >= 5888 * kibibyte; bytes -= 16 * kibibyte) {
        ScratchDirectory dir;
        writeFile("in.txt", lines);
        const LimitedRun run =
            runLimited(dir.path(), RLIMIT_AS, bytes, {"/C", "SORT", "<IN.TXT", ">OUT.TXT"}, "",
                       KELVORA_PLAIN_INTERPRETER);
        if (run.status == execFailed)
            continue;
        const std::string at = std::to_string(bytes / kibibyte) + " KiB";
        if (run.status == 0) {
            ++sorted;
            EXPECT_EQ(readFile("OUT.TXT"), "Apple\nbirch\nkale\n") << at;
            continue;
        }
        ASSERT_EQ(run.status, 1) << at << ": " << run.error;
        ++outOfMemory;
        EXPECT_EQ(run.error, "std::bad_alloc\n") << at;
        EXPECT_EQ(readFile("in.txt"), lines) << at;
    }
    EXPECT_GT(sorted, 0) << "no limit of the range was enough";
    EXPECT_GT(outOfMemory, 0) << "no limit of the range was too small";
}

// The plain program takes about 6.3 MiB of address space for the loader to map it and 7 MiB to
// sort, 0.25 MiB of data and 1 MiB; 256 KiB blocks for each open file come on top. Just above what
// the loader needs, even the C++ runtime has no room of its own to throw in: the steps are small
// enough to land there more than once.
INSTANTIATE_TEST_SUITE_P(
    AddressSpaceDataAndStack, MemoryLimits,
    ::testing::Values(LimitCase{"AddressSpace", RLIMIT_AS, 5888 * kibibyte, 8192 * kibibyte,
                                16 * kibibyte, Expect::SortsOrRunsOutOfMemory},
                      LimitCase{"Data", RLIMIT_DATA, 128 * kibibyte, 1536 * kibibyte, 16 * kibibyte,
                                Expect::SortsOrRunsOutOfMemory},
                      // The backup copied by read and write (as across file systems, where the
                      // kernel copies nothing) takes the interpreter 8 MiB more: out of it there
                      // is error 7 too, the interpreter telling why.
                      LimitCase{"AddressSpaceForACopyByReadAndWrite", RLIMIT_AS, 12288 * kibibyte,
                                17408 * kibibyte, 512 * kibibyte, Expect::SortsOrRunsOutOfMemory,
                                "kelvora-command:write:(deleted):1:EXDEV"},
                      LimitCase{"Stack", RLIMIT_STACK, 24 * kibibyte, 64 * kibibyte, 8 * kibibyte,
                                Expect::Sorts}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
