/*
 * Checks through readKey the order in which queued keys come back, the failure raised once they
 * run out, and how far a discard reaches.
 */
#include "testing/scripted_keyboard.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace kelvora {

namespace {

TEST(ScriptedKeyboardTest, GivesKeysInOrderThenRaisesEndOfInput) {
    ScriptedKeyboard keys;
    keys.type("ab").key(Key::Kind::Left).line("c");
    EXPECT_EQ(keys.readKey(), Key::character('a'));
    EXPECT_EQ(keys.readKey(), Key::character('b'));
    EXPECT_EQ(keys.readKey(), Key::named(Key::Kind::Left));
    EXPECT_EQ(keys.readKey(), Key::character('c'));
    EXPECT_EQ(keys.readKey(), Key::named(Key::Kind::Enter));
    try {
        keys.readKey();
        // Reached only when readKey returns, so that a missing failure does not pass unnoticed.
        ADD_FAILURE() << "no end of input";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.code(), ErrorCode::InputPastEndOfFile);
    }
}

TEST(ScriptedKeyboardTest, DiscardDropsOnlyTheKeysBeforeThePause) {
    ScriptedKeyboard keys;
    keys.type("xy").pause().type("z").pause().type("w");
    keys.discardPending();
    EXPECT_EQ(keys.remaining(), 2);
    EXPECT_EQ(keys.readKey(), Key::character('z'));
    // Reading z left the second pause in front, so this discard removes that pause alone and w
    // stays.
    keys.discardPending();
    EXPECT_EQ(keys.readKey(), Key::character('w'));
    EXPECT_EQ(keys.discards(), 2);
}

}  // namespace

}  // namespace kelvora
