/*
 * Compares keyName() with a table of expected texts, covering control, printable and higher
 * character bytes, a function key and several named keys.
 */
#include "terminal/key_name.h"

#include <gtest/gtest.h>

namespace kelvora {

namespace {

TEST(KeyName, NamesEveryKindOfKey) {
    // 127 is the first byte past the quoted range, and 0 is the lowest control byte.
    const struct {
        Key key;
        const char* name;
    } cases[] = {
        {Key::character('a'), "'a' (97)"},
        {Key::character(3), "Ctrl+C (3)"},
        {Key::character(0), "Ctrl+@ (0)"},
        {Key::character(130), "character (130)"},
        {Key::character(127), "character (127)"},
        {Key::named(Key::Kind::CtrlLeft), "Ctrl+Left"},
        {Key::named(Key::Kind::CtrlEnd), "Ctrl+End"},
        {Key::named(Key::Kind::Insert), "Ins"},
        {Key::named(Key::Kind::Escape), "Esc"},
        {Key::function(12), "F12"},
        {Key::named(Key::Kind::Other), "another key (beeps)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyName(c.key), c.name);
}

}  // namespace

}  // namespace kelvora
