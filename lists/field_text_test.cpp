/*
 * Checks both directions of the field conversion against tables of bytes and text. The first test
 * covers appendFieldText through textOf, and the other two call fieldFromText on a field of 10
 * bytes, once for texts that fit and once for the exact words of each refusal. The directions are
 * tested apart, since they are not mirror images: control characters are accepted on the way in
 * but come out as glyphs.
 */
#include "lists/field_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace kelvora {

namespace {

std::string textOf(std::string_view bytes) {
    std::string text;
    appendFieldText(text, std::span<const char>(bytes.data(), bytes.size()));
    return text;
}

TEST(FieldText, EveryByteAsItsCharacterWithoutTheTrailingSpaces) {
    // Strings holding a zero byte are built with their length, as the literal alone would end at
    // that byte. The literal with \x82 is split because the `e` after it would be read as a hex
    // digit.
    const std::pair<std::string, std::string> cases[] = {
        {"Ann" + std::string(27, ' '), "Ann"},
        {std::string(30, ' '), ""},
        {" a  b  ", " a  b"},
        {std::string("\0\x01\x09\x0A\x0D\x1A\x7F", 7),
         "\u2400\u263A\u25CB\u25D9\u266A\u2192\u2302"},
        {"\x8E"
         "ngstr\x94m",
         "\u00C4ngstr\u00F6m"},
        {"Ren\x82"
         "e\xFF",
         "Ren\u00E9e\u00A0"},                  // the no-break space is no space
        {std::string("a \0", 3), "a \u2400"},  // nor is a zero byte
        {"\"a,b;c\"", "\"a,b;c\""},
    };
    for (const auto& [bytes, text] : cases) {
        // PrintToString escapes the zero and control bytes, which would garble the trace if
        // printed raw.
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(textOf(bytes), text);
    }
}

TEST(FieldText, FillsTheFieldPaddedWithSpaces) {
    // The expected values are the full 10 bytes, padding included: "Ann" is followed by 7 spaces,
    // and an empty text gives 10. U+2400 and U+0000 both end up as byte 0, so the glyph and the
    // control character share one byte.
    const std::pair<std::string, std::string> cases[] = {
        {"Ann", "Ann       "},
        {"", "          "},
        {"\u00C4ngstr\u00F6m",
         "\x8E"
         "ngstr\x94m  "},
        {"\u2400\u263A\u2302 x", std::string("\0\x01\x7F x     ", 10)},
        // Control characters, which no export writes, are taken as their own bytes.
        {std::string("\0\t\x7F", 3), std::string("\0\t\x7F       ", 10)},
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9", std::string(10, '\x82')},
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        std::array<char, 10> field{};
        ASSERT_EQ(fieldFromText(text, field), std::nullopt);
        // Built with the array's size, because a field may hold zero bytes.
        EXPECT_EQ(std::string(field.data(), field.size()), bytes);
    }
}

TEST(FieldText, SaysWhyATextDoesNotFit) {
    // The last text is also too long, with 12 characters before the bad byte, but the width is
    // judged only after the whole text has been decoded, so the bad byte is told.
    const std::pair<std::string, std::string> cases[] = {
        {"12345678901", "11 characters in code page 437, more than the 10 the field holds"},
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
         "11 characters in code page 437, more than the 10 the field holds"},
        {"price \u20AC", "holds U+20AC (\u20AC), which code page 437 does not have"},
        {"\U0001F600", "holds U+01F600 (\U0001F600), which code page 437 does not have"},
        {"a\u0085", "holds U+0085, which code page 437 does not have"},
        {"ab\xFF", "is not valid UTF-8 (byte 3 of the field)"},
        {"\x80", "is not valid UTF-8 (byte 1 of the field)"},              // a stray continuation
        {"a\xC3", "is not valid UTF-8 (byte 2 of the field)"},             // cut short
        {"\xC3(", "is not valid UTF-8 (byte 1 of the field)"},             // no continuation
        {"\xC0\x80", "is not valid UTF-8 (byte 1 of the field)"},          // overlong
        {"\xE0\x80\x80", "is not valid UTF-8 (byte 1 of the field)"},      // overlong
        {"\xED\xA0\x80", "is not valid UTF-8 (byte 1 of the field)"},      // a surrogate
        {"\xF4\x90\x80\x80", "is not valid UTF-8 (byte 1 of the field)"},  // past U+10FFFF
        // The first fault in the text is the one told.
        {"123456789012\xFF", "is not valid UTF-8 (byte 13 of the field)"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        std::array<char, 10> field{};
        // An empty optional equals no string, so a text that is wrongly accepted fails here too.
        EXPECT_EQ(fieldFromText(text, field), why);
    }
}

}  // namespace

}  // namespace kelvora
