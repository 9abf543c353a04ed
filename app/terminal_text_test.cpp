#include "app/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora {

namespace {

TEST(TerminalText, ShowsEveryByteAsTextTheTerminalCanShow) {
    const struct {
        std::string line;
        bool utf8;
        std::string shown;
    } cases[] = {
        {"kelvora: error 64: Bad file name: dir.lst.lst\n", true,
         "kelvora: error 64: Bad file name: dir.lst.lst\n"},
        // Control bytes in caret notation, a line feed inside the line too.
        {"a\x0f"
         "b\x1b[2Jc\x07\n",
         true, "a^Ob^[[2Jc^G\n"},
        {std::string("\0\x01\x1f\n\x7f", 5), true, "^@^A^_^J\xe2\x8c\x82"},
        // Code page 437 bytes as their glyphs, or as ASCII stand-ins.
        {"\x82t\xe9 \xc9\xcd\xbb\n", true,
         "\xc3\xa9t\xce\x98 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n"},
        {"\x82t\xe9 \xc9\xcd\xbb\x7f\n", false, "etT +=+^\n"},
        {"", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalText(c.line, c.utf8), c.shown) << ::testing::PrintToString(c.line);
}

}  // namespace

}  // namespace kelvora
