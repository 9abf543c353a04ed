#include "sort/collation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/reference_order.h"

namespace kelvora {

namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

TEST(Collation, FoldsLettersToUnaccentedCapitals) {
    const struct {
        int byte;
        int folded;
    } cases[] = {
        {'a', 'A'},
        {'z', 'Z'},
        {'A', 'A'},
        {'0', '0'},
        {'_', '_'},
        {'{', '{'},
        {0x80, 'C'},
        {0x81, 'U'},
        {0x82, 'E'},
        {0x87, 'C'},
        {0x8E, 'A'},
        {0x91, 'A'},
        {0x92, 'A'},
        {0x94, 'O'},
        {0x98, 'Y'},
        {0x9A, 'U'},
        {0xA4, 'N'},
        {0xA5, 'N'},
        // Currency signs, box characters and the rest above 127 stay as they are.
        {0x9B, 0x9B},
        {0x9F, 0x9F},
        {0xA6, 0xA6},
        {0xBA, 0xBA},
        {0xE1, 0xE1},
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldByte(static_cast<std::uint8_t>(c.byte)), c.folded) << "byte " << c.byte;
}

TEST(Collation, ComparesFoldedThenShorterThenBytes) {
    const struct {
        std::string a;
        std::string b;
        int expected;
    } cases[] = {
        {"apple", "Banana", -1},
        {"APPLE", "apple", -1},  // a tie after folding: plain bytes decide
        {"apple", "apple", 0},
        {"app", "apple", -1},
        {"", "a", -1},
        {"a", "_", -1},  // 'A' (65) before '_' (95): letters fold before comparing
        {"Z", "[", -1},
        {"\x82t\xe9", "Ezz", -1},     // e acute sorts as E
        {"M\x81ller", "Mueller", 1},  // u umlaut sorts as U, and 'L' > 'E'
        {"\xA4o", "Nz", -1},          // n tilde as N
        {"\x9B", "Z", 1},             // the cent sign is not a letter
        {"same prefix 12345678a", "SAME PREFIX 12345678B", -1},
        {"same prefix 12345678", "same prefix 12345678\x01", -1},
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(compareLines(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(compareLines(c.b, c.a)), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(Collation, KeyOrderAgreesWithFullComparison) {
    std::mt19937 random(7);
    const std::string alphabet =
        std::string("aAbBzZ_[`{@\x81\x9a\xa4\x7f\xff", 16) + std::string(1, '\0');
    auto line = [&] {
        std::string text(random() % 40, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int i = 0; i < 50000; ++i) {
        std::string a = line();
        std::string b = i % 2 ? line() : a;
        if (i % 2 == 0 && !b.empty())  // near twins: one byte changed, often only its case
            b[random() % b.size()] ^= 0x20;
        const int expected = referenceCompare(a, b);
        EXPECT_EQ(sign(compareLines(a, b)), expected) << a << " vs " << b;
        const FoldedKey ka = foldedKey(a);
        const FoldedKey kb = foldedKey(b);
        if (!(ka == kb))
            EXPECT_EQ(ka < kb ? -1 : 1, expected) << a << " vs " << b;
        else
            EXPECT_EQ(sign(compareLines(a, b, std::min({foldedKeyBytes, a.size(), b.size()}))),
                      expected);
    }
}

}  // namespace

}  // namespace kelvora
