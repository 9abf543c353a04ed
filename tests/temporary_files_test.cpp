// The interpreter's temporary files go however it ends, also where the file system refuses
// nameless files and they have names: a copy ended by TERM, INT or HUP removes its hidden file,
// and the sort's spill files are gone even after a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "testing/call_trace.h"
#include "testing/file_bytes.h"
#include "testing/test_process.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

// Runs the interpreter's copy and sort under injected call faults and judges each run by its exit
// status, the trace of its calls and the files left behind. The trace shows that the planned fault
// or spill really happened, without which a folder free of leftovers would prove nothing. This
// rule fails every tmpfile call of every program with EOPNOTSUPP, which forces the fallback to
// named files.
constexpr const char* namelessRefused = "*:tmpfile:*:*:EOPNOTSUPP";

/// Whether `calls` hold a `call` that ended with `result`, on `path` unless that is empty.
bool traced(const std::vector<TracedCall>& calls, const std::string& call,
            const std::string& result, const std::string& path = "") {
    for (const TracedCall& c : calls)
        if (c.call == call && c.result == result && (path.empty() || c.path == path))
            return true;
    return false;
}

class InterruptedCopy : public TempDirTest,
                        public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(InterruptedCopy, WithNamedFilesRemovesItsTemporaryFile) {
    const auto& [signal, destinationExists] = GetParam();
    // traced() compares paths as text, so links in the folder's path are resolved first.
    const std::string folder = fs::canonical(dir()).string();
    writeFile("a", "the new bytes");
    if (destinationExists)
        writeFile("b", "the old bytes");
    // The trace stays out of the test's folder, where it would show up in the list of files
    // checked below; the process id keeps test processes running at once apart.
    const fs::path trace =
        fs::temp_directory_path() / ("kv-copy-trace-" + std::to_string(getpid()));
    // The signal comes at the copy's fsync, when the hidden file has its name and b must still
    // hold its old bytes.
    const std::string faults =
        std::string(namelessRefused) + ";kelvora-command:fsync:" + folder + "/:1:" + signal;

    const ProcessResult result =
        runInterpreter(dir(), "copy a b", "/dev/null", [&] { useCallFaults(trace, faults); });
    const std::vector<TracedCall> calls = tracedCalls(trace);
    fs::remove(trace);

    EXPECT_TRUE(traced(calls, "tmpfile", "EOPNOTSUPP", folder)) << "nameless files were not tried";
    EXPECT_TRUE(traced(calls, "fsync", signal)) << "the signal was never sent";
    // A status of 128 plus the signal's number is expected: 129 for SIGHUP, 130 for SIGINT, 143
    // for SIGTERM.
    EXPECT_GT(result.status, 128) << "the copy was not ended by " << signal;
    EXPECT_EQ(filesIn("."), destinationExists ? (std::vector<std::string>{"a", "b"})
                                              : std::vector<std::string>{"a"});
    if (destinationExists) {
        EXPECT_EQ(readFile("b"), "the old bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedCopy,
                         ::testing::Combine(::testing::Values("SIGTERM", "SIGINT", "SIGHUP"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "OverAFile" : "ToANewName");
                         });

// With a count of 40000, which shares no factor with 7919, each number below it comes up exactly
// once: 0, 7919, 15838, 23757, 31676, 39595, then 47514 % 40000 = 7514. The largest product, 39999
// * 7919 = 316752081, fits an int.
std::string unsortedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string((i * 7919) % count) + " of the input\n";
    return text;
}

class SpillFiles : public TempDirTest,
                   public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SpillFiles, AreGoneHoweverTheSortEnds) {
    const auto& [named, killed] = GetParam();
    // These lines make 948890 bytes, far more than the 65536 given to the sort below.
    writeFile("in", unsortedLines(40000));
    fs::create_directory("spill");
    const std::string spill = fs::canonical(dir() / "spill").string();
    // The trace lies beside the spill folder, not in it, so that the folder can be checked for
    // being empty.
    const fs::path trace = dir() / "trace";
    std::string faults = named ? namelessRefused : "";
    // SIGKILL cannot be caught, so no handler can clean up: the folder ends up empty only if the
    // spill file had already lost its name when the sort wrote to it.
    if (killed)
        faults += ";kelvora-command:write:" + spill + "/:1:SIGKILL";

    const ProcessResult result =
        runInterpreter(dir(), "sort /M:65536 < in > out", "/dev/null", [&] {
            ::setenv("TMPDIR", spill.c_str(), 1);
            useCallFaults(trace, faults);
        });

    EXPECT_TRUE(traced(tracedCalls(trace), "tmpfile", named ? "EOPNOTSUPP" : "0", spill))
        << "the sort did not spill as planned";
    EXPECT_EQ(result.status, killed ? 128 + SIGKILL : 0);
    EXPECT_TRUE(fs::is_empty(spill));
}

INSTANTIATE_TEST_SUITE_P(NamelessOrNamed, SpillFiles,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Named" : "Nameless") +
                                    (std::get<1>(info.param) ? "Killed" : "Finished");
                         });

// Spill files go to TMPDIR, and to /tmp where it is unset or empty.
TEST_F(SpillFiles, GoToTmpdirOrElseTmp) {
    writeFile("in", unsortedLines(40000));
    fs::create_directory("spill");
    const std::string spill = fs::canonical(dir() / "spill").string();
    const struct {
        const char* name;
        const char* tmpdir;
        std::string folder;
    } cases[] = {{"unset", nullptr, "/tmp"}, {"empty", "", "/tmp"}, {"set", spill.c_str(), spill}};
    for (const auto& c : cases) {
        const fs::path trace = dir() / "trace";
        const ProcessResult result =
            runInterpreter(dir(), "sort /M:65536 < in > out", "/dev/null", [&] {
                // A null entry removes the variable, while an empty string leaves it set to
                // nothing.
                if (c.tmpdir == nullptr)
                    ::unsetenv("TMPDIR");
                else
                    ::setenv("TMPDIR", c.tmpdir, 1);
                useCallFaults(trace);
            });
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_TRUE(traced(tracedCalls(trace), "tmpfile", "0", c.folder)) << "TMPDIR " << c.name;
        // Each case must be judged by its own trace: unset and empty both expect /tmp, so a
        // leftover record of the first could answer for the second.
        fs::remove(trace);
    }
}

}  // namespace

}  // namespace kelvora
