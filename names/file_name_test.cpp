/*
 * Tests checkFileName by itself and together with locateOnDisk. A table maps spellings to a
 * canonical name or an error code, and further tests take the forbidden characters, the length
 * limit and the kept spelling one at a time. The ResolveTest cases work on real files: they pass
 * the checked name to locateOnDisk and compare the path it finds, so they depend on the current
 * directory and on a file system that tells upper from lower case.
 */
#include "names/file_name.h"
#include "names/disk_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/name_readings.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

struct NameCase {
    std::string name;
    std::string canonical;  // empty when the check fails
    int code = 0;           // the code raised when it fails
    // GoogleTest finds this friend by argument-dependent lookup and uses it to show a parameter;
    // only the name is printed, escaped, so that control and high bytes stay readable.
    friend void PrintTo(const NameCase& c, std::ostream* out) {
        *out << ::testing::PrintToString(c.name);
    }
};

class NameCheck : public ::testing::TestWithParam<NameCase> {};

// Runs one table row. An empty canonical means a refusal is expected, so a row must give either a
// canonical name or a code.
TEST_P(NameCheck, CanonicalNameOrCode) {
    const NameCase& c = GetParam();
    FileName result;
    // The result is assigned inside the lambda, so it stays a default FileName when the check
    // raises.
    std::optional<ErrorCode> code = codeOf([&] { result = checkFileName(c.name); });
    if (c.canonical.empty()) {
        // Fatal, because the next line reads the code.
        ASSERT_TRUE(code.has_value()) << "accepted as " << result.canonical;
        EXPECT_EQ(static_cast<int>(*code), c.code);
        // The refusal says which rule the name breaks.
        const std::optional<Failure> failure = failureOf([&] { checkFileName(c.name); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->fileName(), c.name);
        // The fallback text makes a missing rule show up as an ordinary mismatch of strings.
        EXPECT_EQ(failure->reason(), fileNameFault(c.name).value_or("(no rule)"));
    } else {
        ASSERT_FALSE(code.has_value()) << "raised " << static_cast<int>(*code);
        EXPECT_EQ(result.canonical, c.canonical);
    }
}

// The rows pair near neighbours that part on one rule. "directory" has 9 characters and no dot, so
// the ninth starts an implied extension, giving "DIRECTOR.Y"; "directory.lst" already has its dot
// and is refused with 64. A letter before the colon other than C gives 68, while "1:x" and "ab:c"
// name no drive and give 64.
INSTANTIATE_TEST_SUITE_P(
    Names, NameCheck,
    ::testing::Values(
        NameCase{"dir", "C:DIR"}, NameCase{"DIR", "C:DIR"}, NameCase{"directory", "C:DIRECTOR.Y"},
        NameCase{"directory1", "C:DIRECTOR.Y1"},
        // An implied dot does not cut the extension; only a written one does.
        NameCase{"abcdefghijkl", "C:ABCDEFGH.IJKL"}, NameCase{"dir.lst", "C:DIR.LST"},
        NameCase{"dir.lstx", "C:DIR.LST"}, NameCase{"dir.", "C:DIR"},
        NameCase{"directory.lst", "", 64}, NameCase{"directory1.lst", "", 64},
        NameCase{"dir.lst.lst", "", 64}, NameCase{"a..b", "", 64}, NameCase{"...", "", 64},
        NameCase{".lst", "", 64}, NameCase{"sub/name", "C:SUB\\NAME"},
        NameCase{"sub\\name", "C:SUB\\NAME"}, NameCase{"D:name", "", 68},
        NameCase{"d:name", "", 68}, NameCase{"Z:\\name", "", 68}, NameCase{"C:name", "C:NAME"},
        NameCase{"c:\\Sub/x.y", "C:\\SUB\\X.Y"}, NameCase{"/etc/passwd", "C:\\ETC\\PASSWD"},
        NameCase{"a/./b", "C:A\\B"}, NameCase{"a/../b", "C:B"}, NameCase{"\\a\\..\\b", "C:\\B"},
        NameCase{"/..", "", 64}, NameCase{"/a/../..", "", 64}, NameCase{"C:\\..\\x", "", 64},
        NameCase{"", "", 64}, NameCase{"C:", "", 64}, NameCase{"/", "", 64},
        NameCase{"sub/", "", 64}, NameCase{"a//b", "", 64}, NameCase{"a/..", "", 64},
        NameCase{"1:x", "", 64}, NameCase{"ab:c", "", 64}, NameCase{"a b-~", "C:A B-~"},
        NameCase{"\x7f\xc8", "C:\x7f\xc8"}));

TEST(NameCheck, EveryForbiddenCharacterRaises64) {
    // The 13 printable characters here and the 32 control characters below make 45, each tried in
    // three places.
    std::string forbidden = "\"+,:;<=>[]|*?";
    for (int c = 0; c < 32; ++c)
        forbidden += static_cast<char>(c);
    for (char c : forbidden) {
        // The character goes into a base name, a folder name and an extension. It is never the
        // second character of the name, so the colon cannot pass for a drive colon. Building with
        // std::string keeps the zero byte, which would end a C string early.
        for (std::string name :
             {std::string("xa") + c + "b", std::string("sub") + c + "/x", std::string("x.l") + c}) {
            std::optional<ErrorCode> code = codeOf([&] { checkFileName(name); });
            ASSERT_TRUE(code.has_value()) << "byte " << static_cast<int>(c);
            EXPECT_EQ(*code, ErrorCode::BadFileName) << "byte " << static_cast<int>(c);
        }
    }
}

/// An absolute name of exactly `length` characters counted as "C:\" plus the components.
std::string absoluteNameOfLength(std::size_t length) {
    // For 129, thirteen parts of 9 characters bring the 2 of "C:" to 119. That leaves 10: a
    // separator and a last part of 9, written as five L and ".EXT". A length below 3 would wrap
    // the unsigned subtraction.
    std::string name = "C:";
    // Stopping at 13 or fewer leaves room for a separator and at most 12 characters, the longest
    // part with a base of 8 and an extension of 3.
    while (length - name.size() > 13)
        name += "\\AAAAAAAA";
    std::size_t last = length - name.size() - 1;  // 4 to 12 characters
    // Up to 8 characters fit in a base alone; 9 to 12 need the extension, which leaves a base of 5
    // to 8.
    name += "\\" + (last <= 8 ? std::string(last, 'L') : std::string(last - 4, 'L') + ".EXT");
    return name;
}

// Tries one below the limit, the limit and one above it.
TEST(NameCheck, CompletePathUpTo129Characters) {
    for (std::size_t length : {128u, 129u, 130u}) {
        std::string name = absoluteNameOfLength(length);
        ASSERT_EQ(name.size(), length);
        std::optional<ErrorCode> code = codeOf([&] { checkFileName(name); });
        if (length <= 129) {
            EXPECT_FALSE(code.has_value()) << name;
            // The built name is already upper case with its dots written out, so the check must
            // return it unchanged.
            EXPECT_EQ(checkFileName(name).canonical, name);
        } else {
            ASSERT_TRUE(code.has_value()) << name;
            EXPECT_EQ(*code, ErrorCode::BadFileName);
        }
    }
}

// Taking off the first 3 characters, "C:\", turns an absolute name into a relative one that must
// count the same towards the limit.
TEST(NameCheck, RelativeNameCountsTheCurrentDirectoryAsRoot) {
    // "C:\" plus 126 characters is 129: accepted, whatever the working directory is.
    std::string relative = absoluteNameOfLength(129).substr(3);
    ASSERT_EQ(relative.size(), 126u);
    EXPECT_EQ(checkFileName(relative).canonical, "C:" + relative);
    std::string tooLong = absoluteNameOfLength(130).substr(3);
    std::optional<ErrorCode> code = codeOf([&] { checkFileName(tooLong); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, ErrorCode::BadFileName);
}

// The "." part vanishes, "Directory1" gets its implied dot after the eighth character, and the
// written extension "lstx" is cut to three, all without a change of case.
TEST(NameCheck, ComponentsKeepTheSpellingPassed) {
    FileName name = checkFileName("Sub\\.\\Directory1/List.lstx");
    EXPECT_FALSE(name.absolute);
    EXPECT_EQ(name.components, (std::vector<std::string>{"Sub", "Director.y1", "List.lst"}));
    EXPECT_TRUE(checkFileName("/x").absolute);
}

class ResolveTest : public TempDirTest {};

TEST_F(ResolveTest, DotDotMayClimbOutOfTheCurrentDirectoryButNotAboveTheRoot) {
    // Iterating an absolute path yields "/" first, so "/tmp/x" has three elements and a depth of
    // 2.
    std::size_t depth = std::distance(dir().begin(), dir().end()) - 1;  // without "/"
    std::string up;
    for (std::size_t i = 0; i < depth; ++i)
        up += "../";
    // As many ".." as the directory is deep lead exactly to the root, which is still allowed; one
    // more, below, is refused with 64.
    FileName name = checkFileName(up + "x");
    EXPECT_EQ(*locateOnDisk(name), up + "x");
    std::optional<ErrorCode> code = codeOf([&] { checkFileName(up + "../x"); });
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, ErrorCode::BadFileName);
}

// Parts that exist take the spelling on the disk, while a last part that does not exist keeps the
// one passed: "SUB/other" becomes "Sub/other". A new name still gets its implied dot, as
// "director.y1" shows.
TEST_F(ResolveTest, ComponentsMatchIgnoringCase) {
    writeFile("dir.lst", "");
    std::filesystem::create_directory("Sub");
    writeFile("Sub/name", "");
    struct Case {
        std::string name, path;
    } cases[] = {
        {"DIR.LST", "dir.lst"},        {"Dir.Lst", "dir.lst"},        {"dir.lst", "dir.lst"},
        {"sub\\NAME", "Sub/name"},     {"SUB/other", "Sub/other"},    {"NewFile", "NewFile"},
        {"directory1", "director.y1"}, {"sub/../dir.lst", "dir.lst"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(*locateOnDisk(checkFileName(c.name)), c.path) << c.name;
}

// Three files differ only in case. "dIR.lst" matches none exactly, so the first in byte order is
// taken: "DIR.LST", as upper-case letters sort before lower-case ones.
TEST_F(ResolveTest, ExactSpellingWinsThenFirstInByteOrder) {
    writeFile("dir.lst", "");
    writeFile("DIR.LST", "");
    writeFile("Dir.lst", "");
    EXPECT_EQ(*locateOnDisk(checkFileName("dir.lst")), "dir.lst");
    EXPECT_EQ(*locateOnDisk(checkFileName("Dir.lst")), "Dir.lst");
    EXPECT_EQ(*locateOnDisk(checkFileName("dIR.lst")), "DIR.LST");
}

// The directory's own path goes through the check as well, so each of its parts must fit the name
// rules for this test to find the file.
TEST_F(ResolveTest, AbsoluteNameResolvesFromTheRoot) {
    writeFile("dir.lst", "");
    std::string upper = dir().string();
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(*locateOnDisk(checkFileName(upper + "/DIR.LST")), (dir() / "dir.lst").string());
}

// The name itself passes the check, and only the search on the disk fails. A plain file standing
// where a folder is needed counts as a missing folder.
TEST_F(ResolveTest, MissingDirectoryRaises76) {
    writeFile("dir.lst", "");
    for (std::string name : {"nodir/x", "nodir/sub/x", "dir.lst/x"}) {
        const Outcome<std::string> path = locateOnDisk(checkFileName(name));
        ASSERT_FALSE(path) << name;
        EXPECT_EQ(path.code(), ErrorCode::PathNotFound) << name;
    }
}

TEST(NameCheck, UnreadableCurrentDirectoryRaises68) {
    // A deleted working directory cannot be read back.
    std::filesystem::path previous = std::filesystem::current_path();
    std::string pattern = "/tmp/kvXXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::filesystem::current_path(pattern);
    std::filesystem::remove(pattern);
    // Both answers are collected first and asserted only after the old directory is back; a fatal
    // assertion in between would leave later tests in a deleted directory.
    std::optional<ErrorCode> relative = codeOf([] { checkFileName("dir.lst"); });
    std::optional<ErrorCode> absolute = codeOf([] { checkFileName("/dir.lst"); });
    std::filesystem::current_path(previous);
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(*relative, ErrorCode::DeviceUnavailable);
    // An absolute name does not need the current directory, so it still passes.
    EXPECT_FALSE(absolute.has_value());
}

}  // namespace

}  // namespace kelvora
