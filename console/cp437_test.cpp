#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvora {

namespace {

struct GlyphCase {
    std::uint8_t byte;
    const char* utf8;
    char ascii;
};

TEST(Cp437, GlyphsAndStandIns) {
    const GlyphCase cases[] = {
        {0, " ", ' '},        {1, "\u263A", 'o'},   {13, "\u266A", '?'},  {24, "\u2191", '^'},
        {31, "\u25BC", 'v'},  {32, " ", ' '},       {65, "A", 'A'},       {126, "~", '~'},
        {127, "\u2302", '^'}, {128, "\u00C7", 'C'}, {130, "\u00E9", 'e'}, {154, "\u00DC", 'U'},
        {179, "\u2502", '|'}, {186, "\u2551", '|'}, {187, "\u2557", '+'}, {188, "\u255D", '+'},
        {196, "\u2500", '-'}, {200, "\u255A", '+'}, {201, "\u2554", '+'}, {205, "\u2550", '='},
        {219, "\u2588", '#'}, {224, "\u03B1", 'a'}, {227, "\u03C0", 'p'}, {253, "\u00B2", '2'},
        {255, "\u00A0", ' '},
    };
    for (const auto& c : cases) {
        // As an int the trace shows a number; a std::uint8_t would print as a character.
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp437Utf8(c.byte), c.utf8);
        EXPECT_EQ(cp437Ascii(c.byte), c.ascii);
    }
}

// Every glyph is one well-formed UTF-8 character and every stand-in is printable ASCII, so no
// byte of the screen can put a control sequence on the terminal.
TEST(Cp437, EveryGlyphIsOnePrintableCharacter) {
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const std::string_view glyph = cp437Utf8(static_cast<std::uint8_t>(byte));
        // An assertion that leaves the test, because glyph[0] is read next and an empty view has
        // no first byte.
        ASSERT_FALSE(glyph.empty());
        const auto lead = static_cast<unsigned char>(glyph[0]);
        // The lead byte tells the length: 0x41 stands alone, 0xC3 starts two bytes and 0xE2 three.
        // A four-byte glyph would fail the size check, as 3 is the longest length expected.
        const std::size_t expected = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        EXPECT_EQ(glyph.size(), expected);
        if (expected == 1) {
            EXPECT_TRUE(lead >= 32 && lead < 127);
        }
        // Bytes after the lead must have the form 10xxxxxx, so their top two bits are 0x80.
        for (std::size_t i = 1; i < glyph.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(glyph[i]) & 0xC0, 0x80);
        const char standIn = cp437Ascii(static_cast<std::uint8_t>(byte));
        EXPECT_TRUE(standIn >= 32 && standIn < 127);
    }
}

// The way back covers bytes 128 to 255 only: plain ASCII yields nothing, just as a character
// outside the code page does.
TEST(Cp437, UpperHalfMapsBack) {
    EXPECT_EQ(cp437FromUnicode(U'\u00E9'), 130);
    EXPECT_EQ(cp437FromUnicode(U'\u2550'), 205);
    EXPECT_EQ(cp437FromUnicode(U'\u00A0'), 255);
    EXPECT_EQ(cp437FromUnicode(U'\u263A'), std::nullopt);  // byte 1's glyph: a control key
    EXPECT_EQ(cp437FromUnicode(U'A'), std::nullopt);
    EXPECT_EQ(cp437FromUnicode(U'\u20AC'), std::nullopt);  // not in the code page
    for (int byte = 128; byte < 256; ++byte) {
        const std::string_view glyph = cp437Utf8(static_cast<std::uint8_t>(byte));
        // Keeps the payload bits of the lead byte, five for two bytes and four for three. For 0xC3
        // 0xA9 that is 3, then 3 * 64 + 0x29 = 233, which is U+00E9 and must map back to 130.
        char32_t cp = static_cast<unsigned char>(glyph[0]) & (glyph.size() == 2 ? 0x1F : 0x0F);
        for (std::size_t i = 1; i < glyph.size(); ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(glyph[i]) & 0x3F);
        // Also fails if two upper bytes share a glyph, since one character can map back to only
        // one of them.
        EXPECT_EQ(cp437FromUnicode(cp), byte);
    }
}

}  // namespace

}  // namespace kelvora
