// No file the run writes is the list or its backup under another name, and none is written
// through a symlink: a work file, the listing or dir.old that is such a link is refused with 75
// and its reason before a byte is written, and the list, its backup and the file outside keep
// their bytes (or the list is completely sorted).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testing/call_trace.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

enum class Link { Hard, Symbolic };
enum class Target { List, Backup, Outside };

struct LinkCase {
    const char* file;
    Link link;
    Target target;
    /// The reason on standard error; empty when nothing is refused.
    const char* reason;
    /// Whether the list ends sorted: the refusal came after the rebuild, or there was none.
    bool sorted;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.file << (c.link == Link::Hard ? " hard" : " symbolic") << " link";
}

constexpr const char* symlink = "is a symbolic link";
constexpr const char* protectedFile = "is the list file or its backup under another name";
constexpr const char* otherNames = "has other names (hard links)";

const char* targetPath(Target target) {
    switch (target) {
        case Target::List:
            return "dir.lst";
        case Target::Backup:
            return "dir-lst.old";
        case Target::Outside:
            break;
    }
    return "elsewhere/outside";
}

std::string caseName(const ::testing::TestParamInfo<LinkCase>& info) {
    static const char* const targets[] = {"List", "Backup", "Outside"};
    const LinkCase& c = info.param;
    std::string name = c.file;
    std::erase(name, '.');
    return name + (c.link == Link::Hard ? "HardLinkTo" : "SymlinkTo") +
           targets[static_cast<int>(c.target)];
}

class LinkedWorkFile : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedWorkFile, IsRefusedBeforeAByteIsWritten) {
    const LinkCase& c = GetParam();
    ScratchDirectory dir;
    const std::vector<std::string> records = mixedCaseRecords(30);
    const std::string original = joined(records);
    const std::string oldBackup = "an older backup\n";
    const std::string outside = "a file of someone else's\n";
    writeFile("dir.lst", original);
    writeFile("dir-lst.old", oldBackup);
    fs::create_directory("elsewhere");
    writeFile("elsewhere/outside", outside);
    if (c.link == Link::Hard)
        fs::create_hard_link(targetPath(c.target), c.file);
    else
        fs::create_symlink(fs::absolute(targetPath(c.target)), c.file);

    const HeadlessRun run = runHeadless(dir.path(), "\ry\r");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile("dir.lst"), c.sorted ? joined(sortedRecords(records)) : original);
    EXPECT_EQ(readFile("dir-lst.old"), original);
    EXPECT_EQ(readFile("elsewhere/outside"), outside);
    const std::string refusal = std::string("kelvora: error 75: Path/File access error: ") +
                                c.file + ": " + (c.reason ? c.reason : "");
    if (c.reason)
        EXPECT_NE(run.error.find(refusal + "\n"), std::string::npos) << run.error;
    else
        EXPECT_EQ(run.error.find("error 75"), std::string::npos) << run.error;
}

// A hard link made before the run to the backup no longer is one once the copy has put a new
// file in its place; it is then only the old file's other name. The list keeps its other names:
// it is rewritten in place, so a listing or dir.old under one of them is still refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkedWorkFile,
    ::testing::Values(LinkCase{"sortdir", Link::Hard, Target::List, protectedFile, false},
                      LinkCase{"sortdir", Link::Symbolic, Target::List, symlink, false},
                      LinkCase{"sortdir", Link::Symbolic, Target::Backup, symlink, false},
                      LinkCase{"sortdir", Link::Symbolic, Target::Outside, symlink, false},
                      LinkCase{"sortdir", Link::Hard, Target::Outside, otherNames, false},
                      LinkCase{"sortdir", Link::Hard, Target::Backup, nullptr, true},
                      LinkCase{"sortdir2", Link::Hard, Target::List, protectedFile, false},
                      LinkCase{"sortdir2", Link::Symbolic, Target::Backup, symlink, false},
                      LinkCase{"sortdir2", Link::Symbolic, Target::Outside, symlink, false},
                      LinkCase{"sortdir3", Link::Hard, Target::List, protectedFile, false},
                      LinkCase{"sortdir3", Link::Symbolic, Target::List, symlink, false},
                      LinkCase{"sortdir3", Link::Symbolic, Target::Backup, symlink, false},
                      LinkCase{"sortdir3", Link::Symbolic, Target::Outside, symlink, false},
                      LinkCase{"sortdir3", Link::Hard, Target::Outside, otherNames, false},
                      LinkCase{"sortdir4", Link::Hard, Target::List, protectedFile, false},
                      LinkCase{"sortdir4", Link::Symbolic, Target::List, symlink, false},
                      LinkCase{"sortdir4", Link::Symbolic, Target::Outside, symlink, false},
                      LinkCase{"dir", Link::Hard, Target::List, protectedFile, true},
                      LinkCase{"dir", Link::Symbolic, Target::List, symlink, true},
                      LinkCase{"dir", Link::Symbolic, Target::Backup, symlink, true},
                      LinkCase{"dir", Link::Symbolic, Target::Outside, symlink, true},
                      LinkCase{"dir", Link::Hard, Target::Outside, otherNames, true},
                      LinkCase{"dir.old", Link::Symbolic, Target::List, symlink, true},
                      LinkCase{"dir.old", Link::Symbolic, Target::Backup, symlink, true},
                      LinkCase{"dir.old", Link::Symbolic, Target::Outside, symlink, true},
                      LinkCase{"dir.old", Link::Hard, Target::Outside, nullptr, true},
                      LinkCase{"dir.old", Link::Hard, Target::List, protectedFile, true}),
    caseName);

// The backup is written by the copy command, which replaces what stands there: a symlink in its
// place is refused before the copy, so that neither the list nor the file it names is touched.
TEST(LinkedBackup, IsRefusedBeforeTheCopy) {
    for (const char* target : {"dir.lst", "elsewhere/outside"}) {
        ScratchDirectory dir;
        const std::string original = joined(mixedCaseRecords(30));
        const std::string outside = "a file of someone else's\n";
        writeFile("dir.lst", original);
        fs::create_directory("elsewhere");
        writeFile("elsewhere/outside", outside);
        fs::create_symlink(target, "dir-lst.old");

        const HeadlessRun run = runHeadless(dir.path(), "\ry\r");

        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(readFile("dir.lst"), original) << target;
        EXPECT_EQ(readFile("elsewhere/outside"), outside) << target;
        EXPECT_TRUE(fs::is_symlink("dir-lst.old")) << target;
        EXPECT_NE(run.error.find("kelvora: error 75: Path/File access error: dir-lst.old: "
                                 "is a symbolic link\n"),
                  std::string::npos)
            << run.error;
    }
}

// A list may live elsewhere, reached through a symlink; but one that leads to a work file would
// have the run write the list's records over the list itself. It is known by the file it leads
// to, not by the link, and that work file is refused before a byte of it is written.
class ListLinkedToAWorkFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ListLinkedToAWorkFile, IsRefusedBeforeThatWorkFileIsWritten) {
    const std::string workFile = GetParam();
    ScratchDirectory dir;
    const std::string original = joined(mixedCaseRecords(30));
    writeFile(workFile, original);
    fs::create_symlink(workFile, "dir.lst");

    const HeadlessRun run = runHeadless(dir.path(), "\rn\r");

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(workFile), original);
    EXPECT_TRUE(fs::is_symlink("dir.lst"));
    EXPECT_EQ(readFile("dir-lst.old"), original);
    EXPECT_NE(run.error.find("kelvora: error 75: Path/File access error: " + workFile + ": " +
                             protectedFile + "\n"),
              std::string::npos)
        << run.error;
}

// sortdir3 is written by the sort's redirection, the others by the program itself.
INSTANTIATE_TEST_SUITE_P(WorkFiles, ListLinkedToAWorkFile,
                         ::testing::Values("sortdir", "sortdir2", "sortdir3", "sortdir4"),
                         [](const auto& info) { return std::string(info.param); });

// The look at a file before its open and the open are two steps: a symlink that another process
// puts in a work file's place between them is not followed by the open either. The file it leads
// to keeps its bytes, the link stays as it was put there, and the list is not sorted.
struct SwappedForALink {
    const char* file;
    /// The program that makes the file: the program itself, or the interpreter for SORT's output.
    const char* program;
    /// The refusal on standard error; none where the interpreter is refused the file.
    bool refused;
    friend void PrintTo(const SwappedForALink& c, std::ostream* out) { *out << c.file; }
};

class WorkFileSwappedForALink : public ::testing::TestWithParam<SwappedForALink> {};

TEST_P(WorkFileSwappedForALink, AtItsOpenIsNotFollowed) {
    const SwappedForALink& c = GetParam();
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    const std::string original = joined(mixedCaseRecords(30));
    const std::string elsewhere = "a file the link leads to\n";
    writeFile("dir.lst", original);
    // Where the fault library's symlink leads.
    const std::string target = std::string(c.file) + ".target";
    writeFile(target, elsewhere);
    const fs::path trace = folder / "trace";
    std::vector<std::string> environment = runEnvironment();
    for (const std::string& entry :
         callFaultEnvironment(trace, std::string(c.program) +
                                         ":create:" + (folder / c.file).string() + "$:1:SYMLINK"))
        environment.push_back(entry);

    const HeadlessRun run = runHeadless(folder, "\ry\r", environment);

    bool swapped = false;
    for (const TracedCall& call : tracedCalls(trace))
        swapped = swapped || (call.result == "SYMLINK" && call.program == c.program);
    EXPECT_TRUE(swapped) << "the file was never made that way";
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(target), elsewhere);
    EXPECT_TRUE(fs::is_symlink(c.file));
    EXPECT_EQ(readFile("dir.lst"), original);
    EXPECT_EQ(readFile("dir-lst.old"), original);
    const std::string refusal =
        std::string("kelvora: error 75: Path/File access error: ") + c.file + ": " + symlink;
    if (c.refused) {
        EXPECT_NE(run.error.find(refusal + "\n"), std::string::npos) << run.error;
    }
}

INSTANTIATE_TEST_SUITE_P(WorkFiles, WorkFileSwappedForALink,
                         ::testing::Values(SwappedForALink{"sortdir", "kelvora", true},
                                           SwappedForALink{"sortdir2", "kelvora", true},
                                           SwappedForALink{"sortdir3", "kelvora-command", false},
                                           SwappedForALink{"sortdir4", "kelvora", true}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace

}  // namespace kelvora
