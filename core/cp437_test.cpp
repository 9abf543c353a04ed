#include "core/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstddef>
#include <optional>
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
        ASSERT_FALSE(glyph.empty());
        const auto lead = static_cast<unsigned char>(glyph[0]);
        const std::size_t expected = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        EXPECT_EQ(glyph.size(), expected);
        if (expected == 1) {
            EXPECT_TRUE(lead >= 32 && lead < 127);
        }
        for (std::size_t i = 1; i < glyph.size(); ++i)
            EXPECT_EQ(static_cast<unsigned char>(glyph[i]) & 0xC0, 0x80);
        const char standIn = cp437Ascii(static_cast<std::uint8_t>(byte));
        EXPECT_TRUE(standIn >= 32 && standIn < 127);
    }
}

/// The code point of one UTF-8 character of at most three bytes.
char32_t codePointOf(std::string_view utf8) {
    const auto lead = static_cast<unsigned char>(utf8[0]);
    char32_t cp = utf8.size() == 1 ? lead : lead & (utf8.size() == 2 ? 0x1F : 0x0F);
    for (std::size_t i = 1; i < utf8.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return cp;
}

TEST(Cp437, UpperHalfMapsBack) {
    EXPECT_EQ(cp437FromUnicode(U'\u00E9'), 130);
    EXPECT_EQ(cp437FromUnicode(U'\u2550'), 205);
    EXPECT_EQ(cp437FromUnicode(U'\u00A0'), 255);
    EXPECT_EQ(cp437FromUnicode(U'\u263A'), std::nullopt);  // byte 1's glyph: a control key
    EXPECT_EQ(cp437FromUnicode(U'A'), std::nullopt);
    EXPECT_EQ(cp437FromUnicode(U'\u20AC'), std::nullopt);  // not in the code page
    for (int byte = 128; byte < 256; ++byte)
        EXPECT_EQ(cp437FromUnicode(codePointOf(cp437Utf8(static_cast<std::uint8_t>(byte)))), byte);
}

// In text every byte keeps a character of its own that is no control character (C0, DEL or C1),
// the screen's glyph except for byte 0, and that character reads back as the byte.
TEST(Cp437, EveryByteComesBackFromItsTextCharacter) {
    EXPECT_EQ(cp437Graphic(0), "\u2400");
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const auto b = static_cast<std::uint8_t>(byte);
        const std::string_view character = cp437Graphic(b);
        const char32_t cp = codePointOf(character);
        EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0));
        EXPECT_EQ(cp437FromGraphic(cp), b);
        if (byte != 0) {
            EXPECT_EQ(character, cp437Utf8(b));
        }
    }
}

TEST(Cp437, TextCharactersMapBack) {
    const std::pair<char32_t, std::optional<std::uint8_t>> cases[] = {
        {U'\u2400', 0},
        {U'\u263A', 1},
        {U'\u25D9', 10},
        {U' ', 32},
        {U'~', 126},
        {U'\u2302', 127},
        {U'\u00C7', 128},
        {U'\u00B5', 230},
        {U'\u00A0', 255},
        {U'\0', std::nullopt},
        {U'\t', std::nullopt},
        {U'\x7F', std::nullopt},
        {U'\u03BC', std::nullopt},  // the Greek mu: the code page has the micro sign
        {U'\u20AC', std::nullopt},
        {U'\U0001F600', std::nullopt},
    };
    for (const auto& [codePoint, byte] : cases) {
        SCOPED_TRACE(static_cast<unsigned>(codePoint));
        EXPECT_EQ(cp437FromGraphic(codePoint), byte);
    }
}

/// Code page 437 bytes converted one at a time by the C library's iconv(3).
class LibraryConversion {
  public:
    explicit LibraryConversion(const char* to) : descriptor_(::iconv_open(to, "CP437")) {}
    ~LibraryConversion() {
        if (available())
            ::iconv_close(descriptor_);
    }
    LibraryConversion(const LibraryConversion&) = delete;
    LibraryConversion& operator=(const LibraryConversion&) = delete;

    bool available() const { return descriptor_ != reinterpret_cast<iconv_t>(-1); }

    /// The converted bytes of `byte`, or nothing when the library refuses it.
    std::optional<std::string> convert(std::uint8_t byte) {
        char in = static_cast<char>(byte);
        std::array<char, 8> out{};
        char* inPointer = &in;
        char* outPointer = out.data();
        std::size_t inLeft = 1;
        std::size_t outLeft = out.size();
        if (::iconv(descriptor_, &inPointer, &inLeft, &outPointer, &outLeft) ==
            static_cast<std::size_t>(-1))
            return std::nullopt;
        return std::string(out.data(), static_cast<std::size_t>(outPointer - out.data()));
    }

    /// The code point of `byte` from a conversion to UTF-32LE.
    std::optional<char32_t> codePoint(std::uint8_t byte) {
        const std::optional<std::string> bytes = convert(byte);
        if (!bytes || bytes->size() != 4)
            return std::nullopt;
        char32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value =
                (value << 8) | static_cast<unsigned char>((*bytes)[static_cast<std::size_t>(i)]);
        return value;
    }

  private:
    iconv_t descriptor_;
};

bool isControlByte(int byte) {
    return byte < 32 || byte == 127;
}

// The C library's table and ours agree on every byte from 32 to 126 and from 128 to 255, both
// ways for the upper half. The control bytes 0 to 31 and 127 are left out: iconv gives the control
// characters there, the screen the code page's glyphs (the test below).
TEST(Cp437, AgreesWithTheCLibraryOutsideTheControlBytes) {
    LibraryConversion utf8("UTF-8");
    LibraryConversion utf32("UTF-32LE");
    if (!utf8.available() || !utf32.available())
        GTEST_SKIP() << "this C library's iconv has no CP437 conversion";
    for (int byte = 0; byte < 256; ++byte) {
        if (isControlByte(byte))
            continue;
        SCOPED_TRACE(byte);
        const auto b = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(utf8.convert(b), std::string(cp437Utf8(b)));
        if (byte >= 128) {
            const std::optional<char32_t> codePoint = utf32.codePoint(b);
            ASSERT_TRUE(codePoint);
            EXPECT_EQ(cp437FromUnicode(*codePoint), b);
        }
    }
}

TEST(Cp437, ShowsTheControlBytesAsTheCodePagesGlyphs) {
    const std::array<const char*, 32> glyphs = {
        " ",      "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",
        "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C",
        "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",
        "\u2191", "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC",
    };
    LibraryConversion utf8("UTF-8");
    for (int byte = 0; byte < 256; ++byte) {
        if (!isControlByte(byte))
            continue;
        SCOPED_TRACE(byte);
        const auto b = static_cast<std::uint8_t>(byte);
        EXPECT_EQ(cp437Utf8(b), byte == 127 ? "\u2302" : glyphs[b]);
        if (utf8.available()) {
            EXPECT_EQ(utf8.convert(b), std::string(1, static_cast<char>(b)))
                << "iconv no longer gives the control character: compare this byte above";
        }
    }
}

}  // namespace

}  // namespace kelvora
