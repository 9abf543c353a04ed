/*
 * Checks how checkCommandFileName reads names typed as in a command. The table gives names that
 * pass, with the canonical name and the last component's spelling expected of each; the last test
 * gives names that must still be refused.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/failure.h"
#include "names/file_name.h"
#include "testing/name_readings.h"

namespace kelvora {

namespace {

struct CommandName {
    std::string typed;
    std::string canonical;
    std::string spelled;
};

void PrintTo(const CommandName& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.typed) << " is " << ::testing::PrintToString(c.canonical)
         << ", spelled " << ::testing::PrintToString(c.spelled);
}

class CommandFileName : public ::testing::TestWithParam<CommandName> {};

TEST_P(CommandFileName, DropsBaseNameCharactersBeyondTheEighth) {
    const FileName name = checkCommandFileName(GetParam().typed);
    EXPECT_EQ(name.canonical, GetParam().canonical);
    // Stops the test here when there is no component, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(name.components.empty());
    EXPECT_EQ(name.components.back(), GetParam().spelled);
}

// "books-lst" has nine characters, so its "t" goes and the extension stays: "books-ls.old". The
// canonical name is upper-cased and, for these relative names, has no separator after "C:"; the
// spelling keeps the case typed.
INSTANTIATE_TEST_SUITE_P(
    Names, CommandFileName,
    ::testing::Values(CommandName{"dir-lst.old", "C:DIR-LST.OLD", "dir-lst.old"},
                      CommandName{"books-lst.old", "C:BOOKS-LS.OLD", "books-ls.old"},
                      CommandName{"directory", "C:DIRECTOR", "director"},
                      CommandName{"sub/Letters-lst.old", "C:SUB\\LETTERS-.OLD", "Letters-.old"},
                      CommandName{"dir.lst", "C:DIR.LST", "dir.lst"}));

TEST(CommandFileName, KeepsTheOtherRules) {
    for (const std::string& typed : std::vector<std::string>{"a.b.c", "a>b", "a*b", ""}) {
        try {
            checkCommandFileName(typed);
            // A name that passes throws nothing, so without this line the loop would accept it
            // silently.
            ADD_FAILURE() << typed << " passed";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), ErrorCode::BadFileName) << typed;
        }
    }
}

}  // namespace

}  // namespace kelvora
