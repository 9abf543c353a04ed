// SORT under address-space and data limits: an input that fits in what the limits leave sorts in
// memory, a larger one spills, and a sort that truly cannot finish says why on standard error and
// never in its output. The programs run here are built without the sanitizers, whose shadow memory
// no such limit allows.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_process.h"
#include "testing/random_lines.h"
#include "testing/test_process.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

constexpr rlim_t kibibyte = 1024;

/// `count` lines of about 100 bytes, as the work files hold them; made once for each count.
const std::string& workSizedLines(int count) {
    static std::map<int, std::string> made;
    auto [lines, fresh] = made.try_emplace(count);
    if (fresh)
        lines->second =
            randomLines(21, count, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ \",", 200);
    return lines->second;
}

/// The lines of `path` as `LC_ALL=C sort -f` orders them, which on ASCII is the sort's order.
std::string caseFoldedByteOrder(const fs::path& path) {
    const fs::path sorted = path.string() + ".expected";
    const std::string command = "LC_ALL=C sort -f " + path.string() + " > " + sorted.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    return readFile(sorted);
}

/// Sets `resource` to `bytes` (soft and hard) in the child about to start the program.
void limit(int resource, rlim_t bytes) {
    const rlimit bound{bytes, bytes};
    if (::setrlimit(resource, &bound) != 0)
        std::_Exit(126);
}

enum class Outcome {
    /// Sorted without a spill file: with no folder to spill to it still succeeds.
    InMemory,
    /// Sorted only with a spill folder; without one it fails and says so.
    Spills,
};

struct LimitCase {
    const char* name;
    int resource;
    rlim_t bytes;
    int lines;
    Outcome outcome;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class SortLimits : public TempDirTest, public ::testing::WithParamInterface<LimitCase> {
  protected:
    ProcessResult sortUnder(const LimitCase& c, const std::string& spillFolder) {
        return runInterpreter(
            dir(), "sort < in > out", "/dev/null",
            [&] {
                ::setenv("TMPDIR", spillFolder.c_str(), 1);
                limit(c.resource, c.bytes);
            },
            KELVORA_PLAIN_INTERPRETER);
    }
};

TEST_P(SortLimits, SortsWhatFitsInMemoryAndSpillsTheRest) {
    const LimitCase& c = GetParam();
    writeFile("in", workSizedLines(c.lines));
    const std::string expected = caseFoldedByteOrder(dir() / "in");

    const ProcessResult withoutSpills = sortUnder(c, (dir() / "no-such-folder").string());
    if (c.outcome == Outcome::InMemory) {
        EXPECT_EQ(withoutSpills.status, 0) << withoutSpills.error;
        EXPECT_EQ(withoutSpills.error, "");
        EXPECT_TRUE(readFile("out") == expected) << "not the reference order";
        return;
    }
    EXPECT_EQ(withoutSpills.status, 1);
    EXPECT_EQ(withoutSpills.error, "SORT: cannot create a temporary file in " +
                                       (dir() / "no-such-folder").string() +
                                       ": No such file or directory\n");
    EXPECT_EQ(withoutSpills.output, "");
    EXPECT_EQ(readFile("out").find("SORT"), std::string::npos) << "the message is in the output";

    fs::create_directory("spill");
    const ProcessResult spilled = sortUnder(c, (dir() / "spill").string());
    EXPECT_EQ(spilled.status, 0) << spilled.error;
    EXPECT_EQ(spilled.error, "");
    EXPECT_TRUE(readFile("out") == expected) << "not the reference order";
    EXPECT_TRUE(fs::is_empty("spill"));
}

// About 100 bytes a line: 200,000 lines are 20 MB, 8 MB more for their keys. The interpreter
// itself takes about 6 MB of address space and well under 1 MB of data.
INSTANTIATE_TEST_SUITE_P(
    AddressSpaceAndData, SortLimits,
    ::testing::Values(LimitCase{"small input, 244 MiB of address space", RLIMIT_AS,
                                250000 * kibibyte, 5000, Outcome::InMemory},
                      LimitCase{"20 MB, 244 MiB of address space", RLIMIT_AS, 250000 * kibibyte,
                                200000, Outcome::InMemory},
                      LimitCase{"20 MB, 32 MiB of address space", RLIMIT_AS, 32768 * kibibyte,
                                200000, Outcome::Spills},
                      LimitCase{"small input, 24 MiB of address space", RLIMIT_AS, 24576 * kibibyte,
                                5000, Outcome::InMemory},
                      LimitCase{"20 MB, 244 MiB of data", RLIMIT_DATA, 250000 * kibibyte, 200000,
                                Outcome::InMemory},
                      LimitCase{"20 MB, 24 MiB of data", RLIMIT_DATA, 24576 * kibibyte, 200000,
                                Outcome::Spills},
                      LimitCase{"small input, 8 MiB of data", RLIMIT_DATA, 8192 * kibibyte, 5000,
                                Outcome::InMemory}),
    [](const ::testing::TestParamInfo<LimitCase>& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
        return name;
    });

TEST(SortLimitsWholeRun, TheExampleListSortsUnderAQuarterGigabyteOfAddressSpace) {
    ScratchDirectory dir;
    fs::copy_file(exampleListPath(), dir.path() / "dir.lst");
    const std::string original = readFile(dir.path() / "dir.lst");
    std::vector<std::string> records;
    for (std::size_t at = 0; at + 96 <= original.size(); at += 96)
        records.push_back(original.substr(at, 96));
    ASSERT_EQ(records.size(), 49U);

    ProgramProcess run(
        dir.path(), runEnvironment(KELVORA_PLAIN_INTERPRETER),
        [] { limit(RLIMIT_AS, 250000 * kibibyte); }, {}, KELVORA_PLAIN_PROGRAM);
    run.type("\rn\r");
    run.endInput();
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(run.error(), "");
    EXPECT_EQ(readFile(dir.path() / "dir.lst"), joined(sortedRecords(records)));
    EXPECT_EQ(readFile(dir.path() / "dir-lst.old"), original);
    EXPECT_EQ(readFile(dir.path() / "sortdir3").find("SORT"), std::string::npos);
}

}  // namespace

}  // namespace kelvora
