#include <gtest/gtest.h>

#include <string>

#include "core/ascii_case.h"
#include "core/drive_prefix.h"
#include "core/outcome.h"

namespace kelvora {

namespace {

TEST(AsciiCase, OnlyLettersAToZChange) {
    EXPECT_EQ(upperAscii("dir.lst-\x84\xE1{z}"), "DIR.LST-\x84\xE1{Z}");
    EXPECT_TRUE(equalIgnoringAsciiCase("Sort", "sORT"));
    EXPECT_FALSE(equalIgnoringAsciiCase("sort", "sorts"));
    EXPECT_FALSE(equalIgnoringAsciiCase("\x84", "\x8E"));
    EXPECT_FALSE(equalIgnoringAsciiCase("@", "`"));
}

TEST(DrivePrefix, ALetterAndAColonStartTheName) {
    const struct {
        std::string name;
        std::optional<char> drive;
    } cases[] = {
        {"c:dir.lst", 'C'}, {"C:\\x", 'C'}, {"d:", 'D'}, {"z:/", 'Z'}, {"1:x", {}}, {"::x", {}},
        {"dir.lst", {}},    {"c", {}},      {"", {}},    {"@:x", {}},  {"[:x", {}}, {"c;x", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(driveLetter(c.name), c.drive) << c.name;
}

TEST(Outcome, HoldsTheValueOrRaisesTheRefusal) {
    Outcome<std::string> good = std::string("dir");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, "dir");
    EXPECT_EQ(std::move(good).valueOrThrow(), "dir");

    Outcome<std::string> bad = ErrorCode::BadFileName;
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.code(), ErrorCode::BadFileName);
    try {
        std::move(bad).valueOrThrow();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), ErrorCode::BadFileName);
    }
}

}  // namespace

}  // namespace kelvora
