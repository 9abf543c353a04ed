/*
 * Runs the display against a temporary file and compares the text it leaves there with a small
 * sample screen. The sample has glyphs outside ASCII, a zero byte, trailing blanks and a full
 * bottom row.
 */
#include "console/headless_display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/screen.h"

namespace kelvora {

namespace {

// What the display writes, read back from a temporary file.
std::string finishInto(bool utf8, const Screen& screen, int finishes = 1) {
    std::FILE* file = std::tmpfile();
    HeadlessDisplay display(fileno(file), utf8);
    display.changed(screen);
    display.flush(screen);
    for (int i = 0; i < finishes; ++i)
        display.finish(screen);
    std::string text;
    // The display wrote through the descriptor, which leaves the file position at the end.
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

Screen sampleScreen() {
    Screen screen;
    screen.clearScreen();
    screen.locate(1, 3);
    screen.writeText("\xc9\xcd\xbb ok  ");
    screen.locate(2, 1);
    // The explicit length keeps the zero byte; from a plain literal the string would stop after
    // "a". It comes out as a blank, "a b".
    screen.writeText(std::string("a\0b", 3));
    screen.resetWindow();
    screen.locate(25, 1);
    screen.writeText(std::string(80, 'z'));
    return screen;
}

TEST(HeadlessDisplay, WritesTheFinalScreenAsTwentyFiveLines) {
    std::string expected = "  \u2554\u2550\u2557 ok\na b\n";
    // Rows 3 to 24 are 22 bare newlines; with two rows above and one below that makes 25.
    for (int row = 3; row <= 24; ++row)
        expected += "\n";
    expected += std::string(80, 'z') + "\n";
    EXPECT_EQ(finishInto(true, sampleScreen()), expected);
}

TEST(HeadlessDisplay, StandInsWithoutUtf8AndOnlyOnce) {
    // A second finish() that wrote again would give 50 newlines.
    const std::string text = finishInto(false, sampleScreen(), 2);
    EXPECT_TRUE(text.starts_with("  +=+ ok\na b\n")) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

}  // namespace

}  // namespace kelvora
