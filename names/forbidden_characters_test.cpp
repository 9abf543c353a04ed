/*
 * Checks that rejectForbiddenCharacters applies the character rule alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/failure.h"
#include "names/file_name.h"

namespace kelvora {

namespace {

TEST(RejectForbiddenCharacters, RefusesWhatTheCheckForbidsAndNothingElse) {
    // The "\x01" literal is kept apart from the "b", which would otherwise be read as a further
    // hex digit.
    for (const std::string& name :
         std::vector<std::string>{"a>b", "a<b", "a|b", "a\"b", "a*b", "a?b", "a;b", "a,b", "a=b",
                                  "a+b", "a[b", "a]b", "ab:c", "<:b", std::string("a\x01") + "b"}) {
        try {
            rejectForbiddenCharacters(name);
            ADD_FAILURE() << name << " passed";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.code(), ErrorCode::BadFileName) << name;
        }
    }
    // "directory1.lst" and "a..b" break other rules of the full check, yet must pass here.
    for (const std::string& name :
         std::vector<std::string>{"dir.lst", "C:dir-lst.old", "sub/dir\\x.lst", "directory1.lst",
                                  "a..b", std::string(60, 'a')}) {
        EXPECT_NO_THROW(rejectForbiddenCharacters(name)) << name;
    }
}

}  // namespace

}  // namespace kelvora
