// What the terminal description named by TERM gives: key strings and colours.
#include "terminal/terminal_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/e2e/pty_pair.h"

namespace kelvora {

namespace {

/// Sets TERM for one test and puts the old value back.
class TermVariable {
  public:
    explicit TermVariable(const char* value) {
        if (const char* old = std::getenv("TERM"))
            old_ = old;
        setenv("TERM", value, 1);
    }
    ~TermVariable() {
        if (old_)
            setenv("TERM", old_->c_str(), 1);
        else
            unsetenv("TERM");
    }

  private:
    std::optional<std::string> old_;
};

bool has(const std::vector<KeyString>& keys, const std::string& bytes, Key key) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const KeyString& k) { return k.bytes == bytes && k.key == key; });
}

TEST(TerminalDescription, KeysAndColoursOfXterm) {
    PtyPair pty;
    TermVariable term("xterm-256color");
    const TerminalDescription description = readTerminalDescription(pty.slave());
    EXPECT_EQ(description.colours, 256);
    const std::vector<KeyString>& keys = description.keys;
    using Kind = Key::Kind;
    EXPECT_TRUE(has(keys, "\x1bOD", Key::named(Kind::Left)));
    EXPECT_TRUE(has(keys, "\x1bOH", Key::named(Kind::Home)));
    EXPECT_TRUE(has(keys, "\x1b[3~", Key::named(Kind::Delete)));
    EXPECT_TRUE(has(keys, "\x7f", Key::named(Kind::Backspace)));
    EXPECT_TRUE(has(keys, "\x1bOP", Key::function(1)));
    EXPECT_TRUE(has(keys, "\x1b[24~", Key::function(12)));
    // Extended names of the description: the Ctrl forms.
    EXPECT_TRUE(has(keys, "\x1b[1;5D", Key::named(Kind::CtrlLeft)));
    EXPECT_TRUE(has(keys, "\x1b[1;5F", Key::named(Kind::CtrlEnd)));
    // It sets the cursor's shape (Ss), and Se is how it puts its own back.
    EXPECT_EQ(description.cursorShapeReset, "\x1b[2 q");
}

TEST(TerminalDescription, NoColoursOfAVt100) {
    PtyPair pty;
    TermVariable term("vt100");
    const TerminalDescription description = readTerminalDescription(pty.slave());
    EXPECT_EQ(description.colours, 0);
    EXPECT_TRUE(has(description.keys, "\x1bOD", Key::named(Key::Kind::Left)));
    EXPECT_EQ(description.cursorShapeReset, std::nullopt);
}

TEST(TerminalDescription, NothingForAnUnknownTerminal) {
    PtyPair pty;
    TermVariable term("no-such-terminal-here");
    const TerminalDescription description = readTerminalDescription(pty.slave());
    EXPECT_TRUE(description.keys.empty());
    EXPECT_EQ(description.colours, std::nullopt);
    EXPECT_EQ(description.cursorShapeReset, std::nullopt);
}

}  // namespace

}  // namespace kelvora
