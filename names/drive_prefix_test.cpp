/*
 * Runs driveLetter over a table of names, with and without a drive prefix.
 */
#include "names/drive_prefix.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvora {

namespace {

TEST(DrivePrefix, ALetterAndAColonStartTheName) {
    // '@' and '[' are the characters just before 'A' and just after 'Z', so they catch a range
    // that is one too wide.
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

}  // namespace

}  // namespace kelvora
