// Another program that saves a new list while the run sorts (by rename, or over the old bytes)
// keeps what it wrote: the rebuild finds the list is no longer the file it exported, leaves it,
// raises 70 and says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

struct ChangeCase {
    const char* name;
    /// Shell commands run right after the sort command, while the run waits for it.
    const char* change;
    const char* reason;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

/// The second of the list's modification time when it is exported (at 500,000,000 ns into it,
/// which RewrittenInTheSameSecond moves on by one).
constexpr time_t exportedSecond = 1'000'000'000;

/// An interpreter that runs the real one and then, after the sort, `change`.
std::string wrapperAround(const std::string& change) {
    const std::string path = fs::absolute("interpreter.sh").string();
    std::ofstream("interpreter.sh") << "#!/bin/sh\n"
                                    << '"' << interpreterProgramPath() << "\" \"$@\"\n"
                                    << "status=$?\n"
                                    << "case \"$2\" in sort*) " << change << ";; esac\n"
                                    << "exit $status\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

class ListChangedUnderfoot : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ListChangedUnderfoot, IsLeftAsTheOtherProgramWroteIt) {
    const ChangeCase& c = GetParam();
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(30);
    writeFile("dir.lst", joined(records));
    // Half a second past a whole one, so that a change can fall in the same second.
    const timespec exported[2] = {{exportedSecond, 500'000'000}, {exportedSecond, 500'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "dir.lst", exported, 0), 0);
    const std::string comspec = wrapperAround(c.change);

    const HeadlessRun run = runHeadless(dir.path(), "\rn\r", runEnvironment(comspec));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile("dir.lst"), readFile("saved"));
    EXPECT_EQ(readFile("dir-lst.old"), joined(records));
    EXPECT_NE(run.error.find(std::string("kelvora: error 70: Permission denied: dir.lst: ") +
                             c.reason + "\n"),
              std::string::npos)
        << run.error;
}

// What the other program saves is kept in "saved" too, to compare the list with. A rewrite of
// the same size may fall in the clock tick of the export: the time is then set apart, as a
// later save would have it. Records are edited where they are, so a save of the same size in
// the second of the export is the usual case: only the nanoseconds of its time tell it.
INSTANTIATE_TEST_SUITE_P(
    Changes, ListChangedUnderfoot,
    ::testing::Values(
        ChangeCase{"RenamedOver",
                   "head -c 960 /dev/urandom > saved; cp saved new.lst; mv new.lst dir.lst",
                   "was replaced by another file since it was exported"},
        ChangeCase{"RewrittenInPlace",
                   "head -c 2880 /dev/urandom > saved; dd if=saved of=dir.lst conv=notrunc "
                   "status=none; touch -d @1 dir.lst",
                   "was changed since it was exported"},
        ChangeCase{"RewrittenInTheSameSecond",
                   "head -c 2880 /dev/urandom > saved; dd if=saved of=dir.lst conv=notrunc "
                   "status=none; touch -d @1000000000.500000001 dir.lst",
                   "was changed since it was exported"},
        ChangeCase{"AppendedTo", "head -c 96 /dev/urandom >> dir.lst; cp dir.lst saved",
                   "was changed since it was exported"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace kelvora
