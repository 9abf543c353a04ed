/*
 * Pins the wording of each refusal and ties it to the check itself. A table gives every name two
 * expected answers, one for fileNameFault and one for commandFileNameFault, where nullopt means
 * the name passes. A separate test covers a relative name whose current folder has gone, and a
 * random run then compares each wording function with the check of the same reading.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "names/file_name.h"
#include "testing/name_readings.h"
#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

struct FaultCase {
    std::string name;
    std::optional<std::string> rule;         ///< the program's reading
    std::optional<std::string> commandRule;  ///< the interpreter's reading
};

// Each rule of the check, in the words that follow the name in a refusal.
TEST(FileNameFault, SaysWhichRuleTheNameBreaks) {
    // Starts with the closing quote, so a case only adds the opening words and the character
    // itself.
    const std::string forbidden = "', which a file name may not hold";
    // Fourteen parts of 9 characters make 126; the final "a" and the 3 of "C:\" bring the complete
    // name to 130, one over the limit.
    std::string longName;
    for (int i = 0; i < 14; ++i)
        longName += "abcdefgh/";
    const FaultCase cases[] = {
        {"people.lst", std::nullopt, std::nullopt},
        {"addresses", std::nullopt, std::nullopt},
        {"addresses.lst", "has 9 characters before a dot (\"addresses\"); a name has at most 8",
         std::nullopt},
        {"sub/directory1.lst",
         "has 10 characters before a dot (\"directory1\"); a name has at most 8", std::nullopt},
        {"dir.lst.lst", "has a second dot (\"dir.lst.lst\")", "has a second dot (\"dir.lst.lst\")"},
        {".lst", "has no name before a dot (\".lst\")", "has no name before a dot (\".lst\")"},
        {"a;b.lst", "holds the character ';" + forbidden, "holds the character ';" + forbidden},
        {"a*.lst", "holds the character '*" + forbidden, "holds the character '*" + forbidden},
        {"a\tb", "holds a control character (byte 9), which a file name may not hold",
         "holds a control character (byte 9), which a file name may not hold"},
        {"D:people.lst",
         "names drive D:, and the only drive is C:", "names drive D:, and the only drive is C:"},
        {"", "is empty", "is empty"},
        {"C:", "names no file", "names no file"},
        {"a//b", "has an empty part (two separators together, or one at the end)",
         "has an empty part (two separators together, or one at the end)"},
        {"sub/", "has an empty part (two separators together, or one at the end)",
         "has an empty part (two separators together, or one at the end)"},
        {"/..", "climbs above the root with \"..\"", "climbs above the root with \"..\""},
        {"a/..", "names a folder, not a file", "names a folder, not a file"},
        {longName + "a",
         "is 130 characters long as a complete name (C:\\ and its parts), more than 129",
         "is 130 characters long as a complete name (C:\\ and its parts), more than 129"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileNameFault(c.name), c.rule);
        EXPECT_EQ(commandFileNameFault(c.name), c.commandRule);
    }
}

// A relative name needs the current folder, so the check has to refuse it once that folder is
// removed.
TEST(FileNameFault, UnreadableCurrentFolder) {
    std::optional<std::string> rule;
    {
        ScratchDirectory scratch;
        std::filesystem::remove(scratch.path());
        rule = fileNameFault("dir.lst");
        // Put back before scratch goes out of scope, and only after the rule has been taken.
        std::filesystem::create_directory(scratch.path());
    }
    EXPECT_EQ(rule, "is relative to a current folder that cannot be read");
}

// The rule is given exactly when the check refuses, for names made of the characters that
// matter to it.
TEST(FileNameFault, GivenExactlyWhenTheCheckRefuses) {
    const std::string alphabet = "ab.\\/:;*C\x01 ";
    // The fixed seed, with plain remainders instead of a library distribution, gives the same
    // names on every run, so a failure can be repeated.
    std::mt19937 random(29);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 23, so the empty name comes up too.
        std::string name(random() % 24, ' ');
        for (char& c : name)
            c = alphabet[random() % alphabet.size()];
        // Printed in escaped form because a name may hold the control character.
        SCOPED_TRACE(::testing::PrintToString(name));
        ASSERT_EQ(fileNameFault(name).has_value(), !examineFileName(name));
        ASSERT_EQ(commandFileNameFault(name).has_value(), !examineCommandFileName(name));
    }
}

}  // namespace

}  // namespace kelvora
