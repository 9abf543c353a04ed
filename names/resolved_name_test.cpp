/*
 * Tests that a ResolvedName keeps its first resolution, raises its refusals only when used, and
 * converts between readings without changing the answer. The fixture provides a directory to work
 * in, and the file names differ in case or length so that each test can tell which file was found.
 */
#include "names/resolved_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "testing/test_support.h"

namespace kelvora {

namespace {

class ResolvedNameTest : public TempDirTest {};

// The name is resolved while only "DIR.LST" exists. A fresh search after the rename would find
// "dir.lst", so getting "DIR.LST" back proves that the stored path is used.
TEST_F(ResolvedNameTest, KeepsTheFileItsResolutionFound) {
    writeFile("DIR.LST", "");
    const ResolvedName name = ResolvedName::program("dir.lst");
    // Another spelling put in place afterwards does not move the name: it was resolved once.
    std::filesystem::rename("DIR.LST", "other");
    writeFile("dir.lst", "");
    EXPECT_EQ(name.diskPath(), "DIR.LST");
    EXPECT_EQ(name.requirePath(), "DIR.LST");
    EXPECT_EQ(name.requireChecked().canonical, "C:DIR.LST");
    EXPECT_EQ(name.given(), "dir.lst");
}

// Making the name must not raise, even for a bad one: diskPath gives nothing, and only requirePath
// throws.
TEST_F(ResolvedNameTest, RefusalsComeWithTheirCodesWhenUsed) {
    struct Case {
        std::string given;
        ErrorCode code;
        std::string reason;  // empty for a refusal that carries the system's reason
    } cases[] = {
        {"bad;name", ErrorCode::BadFileName,
         "holds the character ';', which a file name may not hold"},
        {"D:dir.lst", ErrorCode::DeviceUnavailable, "names drive D:, and the only drive is C:"},
        {"nodir/dir.lst", ErrorCode::PathNotFound, ""},
    };
    for (const Case& c : cases) {
        const ResolvedName name = ResolvedName::program(c.given);
        EXPECT_EQ(name.diskPath(), std::nullopt) << c.given;
        const std::optional<Failure> failure = failureOf([&] { name.requirePath(); });
        ASSERT_TRUE(failure.has_value()) << c.given;
        EXPECT_EQ(failure->code(), c.code) << c.given;
        EXPECT_EQ(failure->fileName(), c.given);
        EXPECT_EQ(failure->reason(), c.reason) << c.given;
        // A missing folder breaks no naming rule, so "nodir/dir.lst" has no fault although
        // requirePath raises 76.
        EXPECT_EQ(name.fault().has_value(), !c.reason.empty()) << c.given;
    }
}

// Converting with readBy must give what a direct check by the target reading gives, whether it
// copied the stored answer or checked again.
TEST_F(ResolvedNameTest, TheOtherReadingIsTheSameNameOnlyWhereTheReadingsAgree) {
    std::filesystem::create_directory("LongFold");
    writeFile("LongFold/DIR.LST", "");
    writeFile("SORTDIR2", "");
    // Mixes names on which the readings agree, such as "sortdir2" with exactly 8 characters, with
    // names on which they part: "abcdefghij.lst" is refused by the program's reading and cut to
    // "abcdefgh.lst" by the interpreter's.
    for (const std::string given :
         {"sortdir2", "longfold/dir.lst", "longfolder/dir.lst", "books-list", "a;b", "x.y.z",
          "abcdefghij.lst", "longfolder\\..\\sortdir2"}) {
        // Both directions are tried, since either reading may be the one stored first.
        for (const NameReading from : {NameReading::Program, NameReading::Command}) {
            const NameReading to =
                from == NameReading::Program ? NameReading::Command : NameReading::Program;
            const ResolvedName converted = ResolvedName::of(given, from).readBy(to);
            const ResolvedName direct = ResolvedName::of(given, to);
            EXPECT_EQ(converted.checked().has_value(), direct.checked().has_value()) << given;
            // A refused name has no canonical form to compare; its rule is compared below.
            if (direct.checked()) {
                EXPECT_EQ(converted.checked()->canonical, direct.checked()->canonical) << given;
            }
            EXPECT_EQ(converted.fault(), direct.fault()) << given;
            EXPECT_EQ(converted.diskPath(), direct.diskPath()) << given;
        }
    }
    // The two readings part on a long folder name: the program's finds no folder "longfold.er".
    EXPECT_EQ(ResolvedName::command("longfolder/dir.lst").diskPath(), "LongFold/DIR.LST");
    EXPECT_EQ(ResolvedName::program("longfolder/dir.lst").diskPath(), std::nullopt);
}

}  // namespace

}  // namespace kelvora
