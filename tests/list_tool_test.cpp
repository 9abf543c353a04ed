// kelvora-list as a user runs it: lists made from CSV that kelvora then sorts, lists shown as CSV
// and read back byte for byte, what check says, every refusal, and an existing list replaced
// only after its backup is on the disk, the way kelvora's own run replaces it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/built_programs.h"
#include "testing/call_trace.h"
#include "testing/every_byte_list.h"
#include "testing/file_bytes.h"
#include "testing/headless_run.h"
#include "testing/program_as_user.h"
#include "testing/program_process.h"
#include "testing/run_support.h"
#include "testing/scratch_directory.h"
#include "testing/shell_output.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// How a run of kelvora-list ended.
struct ToolRun {
    int status = -1;
    std::string output;
    std::string error;
};

/// Runs kelvora-list with `arguments` in the current folder, `input` on its standard input.
ToolRun runTool(const std::vector<std::string>& arguments, std::string_view input = {},
                std::vector<std::string> environment = runEnvironment()) {
    ProgramProcess run(fs::current_path(), environment, {}, arguments, listToolPath());
    run.type(input);
    run.endInput();
    ToolRun result;
    result.status = run.wait();
    result.output = run.output();
    result.error = run.error();
    return result;
}

// The first list a user makes, sorted by kelvora and shown again.
TEST(ListTool, MakesAListKelvoraSortsAndShowsItSorted) {
    ScratchDirectory dir;
    const ToolRun made = runTool({"import", "people.lst"}, "Ann,Smith,Zoe\nBob,Jones,Adam\n");
    EXPECT_EQ(made.status, 0) << made.error;
    EXPECT_EQ(made.output + made.error, "");
    EXPECT_EQ(readFile("people.lst"),
              record("Ann", "Smith", "Zoe") + record("Bob", "Jones", "Adam"));

    ProgramProcess sorting(dir.path(), runEnvironment(), {},
                           {"--list=people", "--no-listing", "."});
    sorting.endInput();
    ASSERT_EQ(sorting.wait(), 0) << sorting.error();

    const ToolRun shown = runTool({"export", "people.lst"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.output, "Bob,Jones,Adam\nAnn,Smith,Zoe\n");
    const ToolRun checked = runTool({"check", "people.lst"});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.output, "people.lst: 2 records\nrecords 1 to 2 are in order\n");
}

/// The bytes of `text` in code page 437 converted to UTF-8 by the C library.
std::string libraryUtf8(const std::string& text) {
    iconv_t descriptor = ::iconv_open("UTF-8", "CP437");
    if (descriptor == reinterpret_cast<iconv_t>(-1))
        return "no CP437 in iconv";
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* to = out.data();
    std::size_t inLeft = text.size();
    std::size_t outLeft = out.size();
    ::iconv(descriptor, &in, &inLeft, &to, &outLeft);
    ::iconv_close(descriptor);
    out.resize(out.size() - outLeft);
    return out;
}

std::string withoutTrailingSpaces(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The example list as CSV: its accented letters as the C library converts them, a field with a
// comma in quotes; and back through a pipe, byte for byte.
TEST(ListTool, TheExampleListGoesToCsvAndBackByteForByte) {
    ScratchDirectory dir;
    const std::string example = readFile(exampleListPath());
    std::string expected;
    for (std::size_t at = 0; at < example.size(); at += 96) {
        const std::string fields[] = {example.substr(at, 30), example.substr(at + 30, 30),
                                      example.substr(at + 60, 36)};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string text = libraryUtf8(withoutTrailingSpaces(fields[i]));
            expected += text.find(',') == std::string::npos ? text : "\"" + text + "\"";
            expected += i < 2 ? "," : "\n";
        }
    }
    const ToolRun shown = runTool({"export", exampleListPath()});
    ASSERT_EQ(shown.status, 0) << shown.error;
    EXPECT_EQ(shown.output, expected);
    for (const char* line : {"C:\\LETTERS\\ANGSTROM,from Sweden,\u00C4ngstr\u00F6m letters\n",
                             "C:\\LETTERS\\RENEE,shoe box,Letters to Ren\u00E9e\n",
                             "C:\\HOME\\GARDEN,\"box 3, blue folder\",Garden receipts\n"})
        EXPECT_NE(shown.output.find(line), std::string::npos) << line;

    const std::string tool = listToolPath();
    const auto [status, output] =
        shellOutput(tool + " export '" + exampleListPath() + "' | " + tool + " import copy.lst");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(readFile("copy.lst") == example) << "copy.lst differs from examples/dir.lst";
}

TEST(ListTool, CheckSaysWhatKelvoraWillFind) {
    ScratchDirectory dir;
    const std::string two = record("Ann", "Smith", "Zoe") + record("Bob", "Jones", "Adam");
    writeFile("people.lst", two + std::string(50, 'x'));
    const ToolRun partial = runTool({"check", "people.lst"});
    EXPECT_EQ(partial.status, 1);
    EXPECT_EQ(partial.output,
              "people.lst: 2 records and a partial one: the file ends in 50 bytes more, which "
              "kelvora reads as record 3, its missing 46 bytes as zero bytes\n"
              "record 3 has a blank sort text: sorting stops there\n"
              "records 1 to 2 are not in order: record 2 sorts before record 1\n");

    writeFile("people.lst", record("a", "", "Zoe") + record("b", "", "") + record("c", "", "Al"));
    const ToolRun blank = runTool({"check", "people.lst"});
    EXPECT_EQ(blank.status, 1);
    EXPECT_EQ(blank.output,
              "people.lst: 3 records\n"
              "record 2 has a blank sort text: sorting stops there, and records 2 to 3 keep "
              "their places\n"
              "record 1 is sorted alone\n");

    // A list of another name is one kelvora cannot be asked to sort.
    writeFile("people-l.old", two);
    const ToolRun backup = runTool({"check", "people-l.old"});
    EXPECT_EQ(backup.status, 1);
    EXPECT_EQ(backup.output,
              "people-l.old: 2 records\nrecords 1 to 2 are not in order: record 2 sorts before "
              "record 1\nkelvora cannot sort a list of this name: the name is not NAME.lst: "
              "kelvora sorts only files whose names end in .lst\n");

    // Export shows the partial record as kelvora reads it, and says so.
    writeFile("people.lst", two + std::string(50, 'x'));
    const ToolRun shown = runTool({"export", "people.lst"});
    EXPECT_EQ(shown.status, 0);
    std::string nulls;
    for (int i = 0; i < 36; ++i)
        nulls += "\u2400";
    EXPECT_TRUE(shown.output.ends_with("\n" + std::string(30, 'x') + "," + std::string(20, 'x') +
                                       nulls.substr(0, 30) + "," + nulls + "\n"))
        << shown.output;
    EXPECT_EQ(shown.error,
              "kelvora-list: people.lst: ends in a partial record of 50 bytes, written as kelvora "
              "reads it, its missing bytes as zero bytes\n");
}

struct RefusalCase {
    const char* what;
    std::vector<std::string> arguments;
    std::string input;
    /// Standard error, without the "kelvora-list: " before it.
    std::string error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

class ListToolRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each refusal names its line and field, or the rule the list's name breaks, exits with 1 and
// leaves nothing behind.
// Both where the new list is a nameless file and where the file system refuses those and it is a
// hidden file beside the list.
TEST_P(ListToolRefusal, NamesWhereAndWritesNothing) {
    const RefusalCase& c = GetParam();
    ScratchDirectory dir;
    const fs::path trace = fs::temp_directory_path() / ("kv-trace-" + std::to_string(::getpid()));
    for (const std::string faults : {"", "kelvora-list:tmpfile:*:*:EOPNOTSUPP"}) {
        SCOPED_TRACE(faults);
        std::vector<std::string> environment = runEnvironment();
        for (const std::string& entry : callFaultEnvironment(trace, faults))
            environment.push_back(entry);
        const ToolRun run = runTool(c.arguments, c.input, environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.error, "kelvora-list: " + c.error + "\n");
        EXPECT_EQ(filesIn("."), std::vector<std::string>{});
        fs::remove(trace);
    }
}

const std::string nothing = "; nothing was written";

INSTANTIATE_TEST_SUITE_P(
    Refusals, ListToolRefusal,
    ::testing::Values(
        RefusalCase{"too wide after conversion",
                    {"import", "x.lst"},
                    "a,b,c\nAnn,\u00C9" + std::string(30, 'e') + ",c\n",
                    "line 2, field 2 (second text): 31 characters in code page 437, more than the "
                    "30 the field holds" +
                        nothing},
        RefusalCase{"a character the code page lacks",
                    {"import", "x.lst"},
                    "a,b,\"10 \u20AC\"\n",
                    "line 1, field 3 (sort text): holds U+20AC (\u20AC), which code page 437 does "
                    "not have" +
                        nothing},
        RefusalCase{
            "invalid UTF-8",
            {"import", "x.lst"},
            "a,b,c\r\n\xC3(,b,c\r\n",
            "line 2, field 1 (first text): is not valid UTF-8 (byte 1 of the field)" + nothing},
        RefusalCase{"too few fields",
                    {"import", "x.lst"},
                    "a,b\n",
                    "line 1: 2 fields, where a record has 3" + nothing},
        RefusalCase{"too many fields, after a quoted line end",
                    {"import", "x.lst"},
                    "\"a\nb\",c,d\ne,f,g,h\n",
                    "line 3: 4 fields, where a record has 3" + nothing},
        RefusalCase{"a semicolon line read as CSV",
                    {"import", "x.lst"},
                    "a;b;c\n",
                    "line 1: 1 field, where a record has 3" + nothing},
        RefusalCase{"an empty line",
                    {"import", "x.lst"},
                    "a,b,c\n\nd,e,f\n",
                    "line 2: an empty line, where a record has 3 fields" + nothing},
        RefusalCase{"text after a closing quote",
                    {"import", "--tsv", "x.lst"},
                    "a\t\"b\"c\td\n",
                    "line 1, field 2 (second text): text after the closing quote" + nothing},
        RefusalCase{"an open quote at the end",
                    {"import", "x.lst"},
                    "a,b,\"c\n",
                    "line 1, field 3 (sort text): a quoted field is not closed before the end of "
                    "the input" +
                        nothing},
        RefusalCase{"nine characters",
                    {"import", "addresses.lst"},
                    "a,b,c\n",
                    "addresses.lst: not made, as kelvora could not sort it: the name has 9 "
                    "characters before a dot (\"addresses\"); a name has at most 8"},
        RefusalCase{"not a .lst",
                    {"import", "people.csv"},
                    "a,b,c\n",
                    "people.csv: not made, as kelvora could not sort it: the name is not "
                    "NAME.lst: kelvora sorts only files whose names end in .lst"},
        RefusalCase{"a missing folder",
                    {"import", "nowhere/x.lst"},
                    "a,b,c\n",
                    "cannot enter the folder 'nowhere' of the list: No such file or directory"},
        RefusalCase{
            "a missing list", {"export", "x.lst"}, "", "x.lst: No such file or directory"}));

// A list that exists is replaced only when asked, the old one kept where kelvora keeps it; the
// new list keeps the old one's owner, group, mode and attributes, and the file the name leads
// to is replaced, whatever the case of the name.
TEST(ListTool, ReplacesOnlyWhenAskedKeepingTheBackupKelvoraMakes) {
    ScratchDirectory dir;
    const std::string old = record("Ann", "Smith", "Zoe") + record("Bob", "Jones", "Adam");
    writeFile("People.LST", old);
    ASSERT_EQ(::chmod("People.LST", 0640), 0);
    ASSERT_EQ(::chown("People.LST", 65534, 65534), 0);
    ASSERT_EQ(::setxattr("People.LST", "user.origin", "kept", 4, 0), 0)
        << "extended attributes: " << std::strerror(errno);

    const ToolRun refused = runTool({"import", "people.lst"}, "Cy,Long,Mid\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.error,
              "kelvora-list: people.lst exists: give --replace to replace it (the old list is "
              "then kept as its backup)\n");
    EXPECT_EQ(readFile("People.LST"), old);

    const ToolRun replaced = runTool({"import", "--replace", "people.lst"}, "Cy,Long,Mid\n");
    EXPECT_EQ(replaced.status, 0) << replaced.error;
    EXPECT_EQ(replaced.error,
              "kelvora-list: people.lst replaced; the old list is kept as people-l.old\n");
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"People.LST", "people-l.old"}));
    EXPECT_EQ(readFile("People.LST"), record("Cy", "Long", "Mid"));
    EXPECT_EQ(readFile("people-l.old"), old);
    struct stat list {};
    ASSERT_EQ(::stat("People.LST", &list), 0);
    EXPECT_EQ(list.st_mode & 07777, 0640u);
    EXPECT_EQ(list.st_uid, 65534u);
    EXPECT_EQ(list.st_gid, 65534u);
    char value[8] = {};
    EXPECT_EQ(::getxattr("People.LST", "user.origin", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");

    // Through a symlink, the file it names is replaced and the link stays.
    fs::create_directory("elsewhere");
    fs::rename("People.LST", "elsewhere/real.lst");
    fs::create_symlink("elsewhere/real.lst", "people.lst");
    ASSERT_EQ(runTool({"import", "--replace", "people.lst"}, "Di,Short,End\n").status, 0);
    EXPECT_TRUE(fs::is_symlink("people.lst"));
    EXPECT_EQ(readFile("elsewhere/real.lst"), record("Di", "Short", "End"));
    EXPECT_EQ(readFile("people-l.old"), record("Cy", "Long", "Mid"));
}

// A list with another name, and another user's list shared with this one, keep their names, their
// file and its owner: kelvora's rebuild rewrites them in place once the backup is on the disk,
// and so does import.
TEST(ListTool, ALinkedOrSharedListKeepsItsNamesAndOwner) {
    ScratchDirectory dir;
    ASSERT_EQ(::chmod(".", 0777), 0);
    // Longer than the new list: what is left of it past the new end goes.
    const std::string old = record("Ann", "Smith", "Zoe") + record("Bob", "Jones", "Adam");
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "another user's list" : "a list with another name");
        writeFile("people.lst", old);
        fs::remove("people-l.old");
        fs::remove("other-name");
        if (shared) {
            ASSERT_EQ(::chmod("people.lst", 0666), 0);
        } else {
            fs::create_hard_link("people.lst", "other-name");
        }
        struct stat before {};
        ASSERT_EQ(::stat("people.lst", &before), 0);
        const std::vector<std::string> environment = runEnvironment();
        const std::vector<std::string> arguments{"import", "--replace", "people.lst"};
        ProgramProcess run =
            shared ? programAs(nobody, dir.path(), environment, {}, arguments, listToolPath())
                   : ProgramProcess(dir.path(), environment, {}, arguments, listToolPath());
        run.type("Cy,Long,Mid\n");
        run.endInput();
        const int status = run.wait();
        if (status == childSetupRefused)
            GTEST_SKIP() << run.error();
        ASSERT_EQ(status, 0) << run.error();
        struct stat after {};
        ASSERT_EQ(::stat("people.lst", &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(readFile("people.lst"), record("Cy", "Long", "Mid"));
        EXPECT_EQ(readFile("people-l.old"), old);
        if (!shared) {
            EXPECT_EQ(readFile("other-name"), record("Cy", "Long", "Mid"));
        }
    }
}

/// Whether the file that the call `calls[placing]` put in place was written to the disk before.
bool syncedBefore(const std::vector<TracedCall>& calls, std::size_t placing) {
    for (std::size_t i = 0; i < placing; ++i)
        if (calls[i].call == "fsync" && calls[i].kind == 'f' && calls[i].succeeded() &&
            calls[i].inode == calls[placing].inode)
            return true;
    return false;
}

/// The index of the last call in `calls` that put a file in place as `destination`.
std::optional<std::size_t> placed(const std::vector<TracedCall>& calls,
                                  const fs::path& destination) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if ((calls[i].call == "rename" || calls[i].call == "link") && calls[i].succeeded() &&
            calls[i].second == destination.string())
            found = i;
    return found;
}

// The backup is written whole to the disk, put in place and its folder written to the disk
// before the list is replaced; a backup that cannot be made so leaves the list as it was.
TEST(ListTool, TheBackupIsOnTheDiskBeforeTheListIsReplaced) {
    ScratchDirectory dir;
    const fs::path folder = fs::canonical(dir.path());
    const std::string old = record("Ann", "Smith", "Zoe");
    writeFile("people.lst", old);
    const fs::path trace = folder / "trace.txt";
    std::vector<std::string> environment = runEnvironment();
    for (const std::string& entry : callFaultEnvironment(trace))
        environment.push_back(entry);
    ASSERT_EQ(runTool({"import", "--replace", "people.lst"}, "Cy,Long,Mid\n", environment).status,
              0);
    const std::vector<TracedCall> calls = tracedCalls(trace);
    const std::optional<std::size_t> backup = placed(calls, folder / "people-l.old");
    const std::optional<std::size_t> list = placed(calls, folder / "people.lst");
    ASSERT_TRUE(backup && list) << "nothing was put in place";
    EXPECT_LT(*backup, *list);
    EXPECT_TRUE(syncedBefore(calls, *backup)) << "the backup was not on the disk when placed";
    EXPECT_TRUE(syncedBefore(calls, *list)) << "the new list was not on the disk when placed";
    bool folderSynced = false;
    for (std::size_t i = *backup + 1; i < *list; ++i)
        folderSynced = folderSynced || (calls[i].call == "fsync" && calls[i].kind == 'd' &&
                                        calls[i].path == folder.string());
    EXPECT_TRUE(folderSynced) << "the backup's folder was not written to the disk before the list";

    // The backup's own sync, its folder's, and a backup found to be no regular file once made:
    // each leaves the list as it was.
    for (const char* fault : {"kelvora-list:fsync:*:1:EIO", "kelvora-list:fsync:*:2:EIO",
                              "kelvora-list:open:people-l.old:1:FIFO"}) {
        SCOPED_TRACE(fault);
        writeFile("people.lst", old);
        fs::remove("people-l.old");
        std::vector<std::string> faulty = runEnvironment();
        for (const std::string& entry : callFaultEnvironment(folder / "faults.txt", fault))
            faulty.push_back(entry);
        const ToolRun run = runTool({"import", "--replace", "people.lst"}, "Cy,Long,Mid\n", faulty);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.error.starts_with("kelvora-list: people-lst.old: ")) << run.error;
        EXPECT_EQ(readFile("people.lst"), old);
        fs::remove(folder / "faults.txt");
    }
}

/// Waits until the trace in `trace` shows that kelvora-list has made its new file.
bool madeItsNewFile(const fs::path& trace) {
    for (int tries = 0; tries < 6000; ++tries) {
        for (const TracedCall& call : tracedCalls(trace))
            if (call.program == "kelvora-list" && (call.call == "tmpfile" || call.call == "create"))
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A new list takes its name only while the name is free: a file saved there while the CSV was
// read stays as it is, also where the file system cannot rename without replacing and a hard
// link takes the name instead.
TEST(ListTool, ANewListTakesItsNameOnlyWhileItIsFree) {
    for (const std::string fault : {"", "kelvora-list:rename:*:1:EINVAL"}) {
        SCOPED_TRACE(fault);
        for (const bool savedMeanwhile : {true, false}) {
            ScratchDirectory dir;
            const fs::path trace = fs::canonical(dir.path()) / "trace.txt";
            std::vector<std::string> environment = runEnvironment();
            for (const std::string& entry : callFaultEnvironment(trace, fault))
                environment.push_back(entry);
            ProgramProcess run(dir.path(), environment, {}, {"import", "people.lst"},
                               listToolPath());
            run.type("Ann,Smith,Zoe\n");
            ASSERT_TRUE(madeItsNewFile(trace));
            if (savedMeanwhile)
                writeFile("people.lst", "saved meanwhile");
            run.endInput();
            const int status = run.wait();
            EXPECT_EQ(filesIn("."), (std::vector<std::string>{"people.lst", "trace.txt"}));
            if (savedMeanwhile) {
                EXPECT_EQ(status, 1);
                EXPECT_EQ(run.error(),
                          "kelvora-list: people.lst: was made by another program meanwhile, and "
                          "is left as it is\n");
                EXPECT_EQ(readFile("people.lst"), "saved meanwhile");
            } else {
                EXPECT_EQ(status, 0) << run.error();
                EXPECT_EQ(readFile("people.lst"), record("Ann", "Smith", "Zoe"));
                const std::vector<TracedCall> calls = tracedCalls(trace);
                const std::optional<std::size_t> list =
                    placed(calls, fs::canonical(dir.path()) / "people.lst");
                ASSERT_TRUE(list);
                EXPECT_TRUE(syncedBefore(calls, *list)) << "the list was not on the disk";
            }
            if (!fault.empty()) {
                bool linked = false;
                for (const TracedCall& call : tracedCalls(trace))
                    linked =
                        linked || (call.call == "link" && call.second.ends_with("/people.lst"));
                EXPECT_TRUE(linked) << "the name was not given by a hard link";
            }
        }
    }
}

/// Runs the Python script `script` with `arguments` in the current folder; its exit status and
/// standard output.
std::pair<int, std::string> python(const std::string& script, const std::string& arguments) {
    writeFile("script.py", script);
    return shellOutput("python3 script.py " + arguments);
}

// Python's csv module writes rows a list is made of (a byte-order mark, CR LF line ends, quotes,
// delimiters and line ends inside fields), and reads what export writes: writing it back gives,
// through import, every byte of the list again.
TEST(ListTool, ReadsWhatPythonsCsvModuleWritesAndTheOtherWayRound) {
    ScratchDirectory dir;
    if (shellOutput("command -v python3 >/dev/null").first != 0)
        GTEST_SKIP() << "needs python3 (scripts/install-packages test installs it)";
    const std::string writer = R"(import csv, sys
rows = [["Ann", "Smith, Jr.", 'say "hi"'],
        ["\u00c4ngstr\u00f6m", "two\nlines", "Ren\u00e9e \u263a;"],
        ["", "", "x\ty"]]
delimiter = {"comma": ",", "tab": "\t", "semicolon": ";"}[sys.argv[1]]
with open(sys.argv[2], "w", newline="", encoding="utf-8-sig") as out:
    csv.writer(out, delimiter=delimiter).writerows(rows)
)";
    const std::string expected = record("Ann", "Smith, Jr.", "say \"hi\"") +
                                 record("\x8Engstr\x94m", "two\nlines",
                                        "Ren\x82"
                                        "e \x01;") +
                                 record("", "", "x\ty");
    const std::string rewriter = R"(import csv, sys
delimiter = {"comma": ",", "tab": "\t", "semicolon": ";"}[sys.argv[1]]
with open(sys.argv[2], newline="", encoding="utf-8") as source:
    rows = list(csv.reader(source, delimiter=delimiter))
assert all(len(row) == 3 for row in rows), rows
with open(sys.argv[3], "w", newline="", encoding="utf-8") as out:
    csv.writer(out, delimiter=delimiter).writerows(rows)
print(len(rows))
)";
    writeFile("every.lst", everyByteList());
    const std::pair<const char*, const char*> formats[] = {
        {"comma", "--delimiter=,"}, {"tab", "--tsv"}, {"semicolon", "--delimiter=;"}};
    for (const auto& [format, option] : formats) {
        SCOPED_TRACE(format);
        ASSERT_EQ(python(writer, std::string(format) + " python.csv").first, 0);
        const ToolRun read = runTool({"import", option, "python.lst"}, readFile("python.csv"));
        EXPECT_EQ(read.status, 0) << read.error;
        EXPECT_TRUE(readFile("python.lst") == expected) << readFile("python.lst");
        fs::remove("python.lst");

        const ToolRun shown = runTool({"export", option, "every.lst"});
        ASSERT_EQ(shown.status, 0);
        writeFile("ours.csv", shown.output);
        EXPECT_EQ(python(rewriter, std::string(format) + " ours.csv theirs.csv"),
                  std::make_pair(0, std::string("256\n")));
        const ToolRun back = runTool({"import", option, "back.lst"}, readFile("theirs.csv"));
        EXPECT_EQ(back.status, 0) << back.error;
        EXPECT_TRUE(readFile("back.lst") == everyByteList()) << "back.lst differs";
        fs::remove("back.lst");
    }
}

// A wrong command line starts nothing: status 2, the fault and where to look for help.
TEST(ListTool, AWrongCommandLineExitsWithTwo) {
    ScratchDirectory dir;
    const std::vector<std::string> lines[] = {{},
                                              {"sort", "x.lst"},
                                              {"import"},
                                              {"--bogus", "export", "x.lst"},
                                              {"check", "--tsv", "x.lst"},
                                              {"export", "--replace", "x.lst"},
                                              {"import", "--delimiter=;;", "x.lst"},
                                              {"export", "a.lst", "b.lst"}};
    for (const std::vector<std::string>& words : lines) {
        SCOPED_TRACE(::testing::PrintToString(words));
        const ToolRun run = runTool(words, "a,b,c\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_TRUE(run.error.starts_with("kelvora-list: ")) << run.error;
        EXPECT_TRUE(run.error.ends_with("\nTry 'kelvora-list --help' for more information.\n"))
            << run.error;
        EXPECT_EQ(filesIn("."), std::vector<std::string>{});
    }
    const ToolRun help = runTool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: kelvora-list export")) << help.output;
}

// What the user asked to see cannot be lost without a word: with standard output full, every
// command that writes there fails and says why.
TEST(ListTool, AFullStandardOutputIsAFailureThatSaysSo) {
    ScratchDirectory dir;
    writeFile("people.lst", record("Ann", "Smith", "Zoe") + record("Bob", "Jones", "Adam"));
    const std::vector<std::string> lines[] = {
        {"--help"}, {"--version"}, {"check", "people.lst"}, {"export", "people.lst"}};
    for (const std::vector<std::string>& words : lines) {
        SCOPED_TRACE(::testing::PrintToString(words));
        ProgramProcess run(
            dir.path(), runEnvironment(),
            [] {
                const int full = ::open("/dev/full", O_WRONLY);
                ::dup2(full, STDOUT_FILENO);
            },
            words, listToolPath());
        run.endInput();
        EXPECT_EQ(run.wait(), 1);
        EXPECT_EQ(run.error(), "kelvora-list: standard output: No space left on device\n");
    }
}

// A disk that fills while the list is written, and a list saved by another program while the
// CSV was read, leave the list as it was and nothing else behind.
TEST(ListTool, AFailureOnTheWayLeavesTheListAsItWas) {
    ScratchDirectory dir;
    std::string csv;
    for (int i = 0; i < 20; ++i)
        csv += "entry " + std::to_string(i) + ",note,key " + std::to_string(i) + "\n";
    const auto smallDisk = [] { applyChildLimits({.fileSize = 1000}); };
    for (const bool replacing : {false, true}) {
        SCOPED_TRACE(replacing ? "replacing" : "new");
        if (replacing)
            writeFile("people.lst", record("old", "", "list"));
        std::vector<std::string> arguments = {"import", "people.lst"};
        if (replacing)
            arguments.insert(arguments.begin() + 1, "--replace");
        ProgramProcess run(dir.path(), runEnvironment(), smallDisk, arguments, listToolPath());
        run.type(csv);
        run.endInput();
        EXPECT_EQ(run.wait(), 1);
        EXPECT_EQ(run.error(), "kelvora-list: people.lst: File too large\n");
        EXPECT_EQ(filesIn("."),
                  replacing ? std::vector<std::string>{"people.lst"} : std::vector<std::string>{});
        if (replacing) {
            EXPECT_EQ(readFile("people.lst"), record("old", "", "list"));
        }
    }

    // A save meanwhile is kept on either road: by rename, and in place for a list with another
    // name.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "a list with another name" : "a list of one name");
        const fs::path trace = fs::canonical(dir.path()) / "trace.txt";
        fs::remove(trace);
        if (linked)
            fs::create_hard_link("people.lst", "other-name");
        std::vector<std::string> environment = runEnvironment();
        for (const std::string& entry : callFaultEnvironment(trace))
            environment.push_back(entry);
        ProgramProcess run(dir.path(), environment, {}, {"import", "--replace", "people.lst"},
                           listToolPath());
        run.type("Ann,Smith,Zoe\n");
        ASSERT_TRUE(madeItsNewFile(trace));
        writeFile("people.lst", record("saved", "meanwhile", "by another"));
        run.endInput();
        EXPECT_EQ(run.wait(), 1);
        EXPECT_EQ(run.error(), "kelvora-list: people.lst: was changed since it was exported\n");
        EXPECT_EQ(readFile("people.lst"), record("saved", "meanwhile", "by another"));
    }
}

}  // namespace

}  // namespace kelvora
