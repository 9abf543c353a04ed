/*
 * Checks that case folding touches ASCII letters alone, and that an Outcome yields either its
 * value or its error code, thrown as a Failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ascii_case.h"
#include "core/outcome.h"

namespace kelvora {

namespace {

TEST(AsciiCase, OnlyLettersAToZChange) {
    EXPECT_EQ(upperAscii("dir.lst-\x84\xE1{z}"), "DIR.LST-\x84\xE1{Z}");
    EXPECT_TRUE(equalIgnoringAsciiCase("Sort", "sORT"));
    EXPECT_FALSE(equalIgnoringAsciiCase("sort", "sorts"));
    // In code page 437 these are the small and capital a with diaeresis, which must stay
    // different.
    EXPECT_FALSE(equalIgnoringAsciiCase("\x84", "\x8E"));
    // 0x40 and 0x60 differ by the letters' case bit alone.
    EXPECT_FALSE(equalIgnoringAsciiCase("@", "`"));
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
