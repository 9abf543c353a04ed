/*
 * Tables of command lines and device names, each checked against the parse or answer it must give.
 * Refused lines yield no value at all, which differs from the empty CommandLine of a blank line.
 */
#include "interpreter/command_line.h"

#include <gtest/gtest.h>

namespace kelvora {

namespace {

using Words = std::vector<std::string>;
using Name = std::optional<std::string>;

// A mark ends a word without a blank, so "sort<in>out" gives the same as ">out sort <in".
TEST(CommandLineParse, UnderstoodLines) {
    const struct {
        std::string text;
        CommandLine expected;
    } cases[] = {
        {"copy dir.lst dir-lst.old > nul", {Words{"copy", "dir.lst", "dir-lst.old"}, {}, "nul"}},
        {"sort < sortdir2 >sortdir3", {Words{"sort"}, "sortdir2", "sortdir3"}},
        {"copy dir dir.old >nul", {Words{"copy", "dir", "dir.old"}, {}, "nul"}},
        {"sort<in>out", {Words{"sort"}, "in", "out"}},
        {">out sort <in", {Words{"sort"}, "in", "out"}},
        {"  COPY\ta   b  ", {Words{"COPY", "a", "b"}, {}, {}}},
        {"copy a b\r", {Words{"copy", "a", "b"}, {}, {}}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        const std::optional<CommandLine> line = parseCommandLine(c.text);
        // Must stop the test here, since the next line dereferences the result.
        ASSERT_TRUE(line.has_value()) << c.text;
        EXPECT_EQ(*line, c.expected) << c.text;
    }
}

TEST(CommandLineParse, RefusedLines) {
    for (const char* text : {"sort <", "sort >", "sort > > x", "sort >> x", "sort < a < b",
                             "sort > a > b", "sort | more", "sort <a|b", "> x", "< x"})
        EXPECT_FALSE(parseCommandLine(text).has_value()) << text;
}

// "c:nul" matches because a colon ends the directory part like a slash; "nulx.txt" is cut to
// "nulx" and does not.
TEST(NullDevice, AnyCaseAnyExtensionAnyDirectory) {
    for (const char* name : {"nul", "NUL", "Nul", "NUL.TXT", "nul.x", "sub\\nul", "c:nul", "a/NUL"})
        EXPECT_TRUE(isNullDevice(name)) << name;
    for (const char* name : {"null", "nu", "nul1", "anul", "nulx.txt", "", "."})
        EXPECT_FALSE(isNullDevice(name)) << name;
}

}  // namespace

}  // namespace kelvora
