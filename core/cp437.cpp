#include "core/cp437.h"

#include <algorithm>
#include <array>
#include <string>

namespace kelvora {

namespace {

// Unicode code point of every glyph, in byte order; byte 0 shows as a blank.
constexpr std::array<char32_t, 256> codePoints = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Stand-ins for bytes 0 to 31 and 128 to 255; 32 to 126 are themselves and 127 (the house) is '^'.
constexpr std::string_view asciiLow = " oo*****#o#????*><|!PS-|^v><L-^v";
constexpr std::string_view asciiHigh =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>###|++++++|+++++"
    "++++-++++++++=+++++++++++++#####aBGpSsutFTOd8fen=+><()/~o..vn2# ";

// One character in UTF-8. The length is kept because the views handed out are built from it, not
// from a terminating zero.
struct Glyph {
    std::array<char, 4> bytes{};
    std::size_t length = 0;
};

// Writes one, two or three bytes by the size of `c`, which must be below 0x10000: there is no
// four-byte form here. U+2550 becomes E2 95 90: 0xE0 | 0x2, then 0x80 | 0x15, then 0x80 | 0x10.
constexpr Glyph encode(char32_t c) {
    Glyph g;
    auto put = [&g](unsigned value) { g.bytes[g.length++] = static_cast<char>(value); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return g;
}

constexpr std::array<Glyph, 256> makeGlyphs() {
    std::array<Glyph, 256> glyphs{};
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i] = encode(codePoints[i]);
    return glyphs;
}

// Static storage, so the views that point into this table stay valid for the whole program.
constexpr std::array<Glyph, 256> glyphs = makeGlyphs();

/// Byte 0 in text, where a blank would be lost among the padding.
constexpr char32_t nullSymbol = 0x2400;
constexpr Glyph nullGraphic = encode(nullSymbol);

// An entry of the reverse table: the character is the key, the byte the answer.
struct ByteOfCharacter {
    char32_t codePoint;
    std::uint8_t byte;
};

/// Every byte under its text character, in code point order for a binary search.
constexpr std::array<ByteOfCharacter, 256> makeBytesByCharacter() {
    std::array<ByteOfCharacter, 256> table{};
    // The list has U+0020 for byte 0 as well as for byte 32. Entering byte 0 under U+2400 keeps
    // the keys distinct.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = {i == 0 ? nullSymbol : codePoints[i], static_cast<std::uint8_t>(i)};
    std::sort(table.begin(), table.end(), [](const ByteOfCharacter& a, const ByteOfCharacter& b) {
        return a.codePoint < b.codePoint;
    });
    return table;
}

constexpr std::array<ByteOfCharacter, 256> bytesByCharacter = makeBytesByCharacter();

// Comparing neighbours is enough only because the table is sorted: equal code points would stand
// side by side.
constexpr bool eachCharacterOnce() {
    for (std::size_t i = 1; i < bytesByCharacter.size(); ++i) {
        if (bytesByCharacter[i - 1].codePoint == bytesByCharacter[i].codePoint)
            return false;
    }
    return true;
}
// With a shared character the search would find just one of the two bytes, and the other would not
// survive a round trip through text.
static_assert(eachCharacterOnce(), "two bytes share a text character");

}  // namespace

std::string_view cp437Utf8(std::uint8_t byte) {
    const Glyph& g = glyphs[byte];
    return {g.bytes.data(), g.length};
}

char cp437Ascii(std::uint8_t byte) {
    if (byte < 32)
        return asciiLow[byte];
    if (byte < 127)
        return static_cast<char>(byte);
    if (byte == 127)
        return '^';
    // Byte 205 takes index 77, the 14th character of the second line, '='.
    return asciiHigh[byte - 128];
}

// Looks through the whole code page, then drops answers below 128: U+00E9 gives 130, while U+263A
// is found as byte 1 and comes back as nothing.
std::optional<std::uint8_t> cp437FromUnicode(char32_t codePoint) {
    const std::optional<std::uint8_t> byte = cp437FromGraphic(codePoint);
    if (byte && *byte >= 128)
        return byte;
    return std::nullopt;
}

std::string_view cp437Graphic(std::uint8_t byte) {
    const Glyph& g = byte == 0 ? nullGraphic : glyphs[byte];
    return {g.bytes.data(), g.length};
}

// Printable ASCII answers at once as itself; everything else goes through the sorted table. U+007F
// is in neither, so it gives nothing, while byte 127 is reached by U+2302.
std::optional<std::uint8_t> cp437FromGraphic(char32_t codePoint) {
    if (codePoint >= 32 && codePoint < 127)
        return static_cast<std::uint8_t>(codePoint);
    // Finds the first entry not below `codePoint`, which need not be a match. U+0000 lands on the
    // entry for U+0020, and a character above the table's highest lands on the end, so both are
    // checked before the byte is used.
    const auto found = std::lower_bound(
        bytesByCharacter.begin(), bytesByCharacter.end(), codePoint,
        [](const ByteOfCharacter& entry, char32_t wanted) { return entry.codePoint < wanted; });
    if (found == bytesByCharacter.end() || found->codePoint != codePoint)
        return std::nullopt;
    return found->byte;
}

}  // namespace kelvora
