/*
 * Feeds byte strings to KeyDecoder and compares the keys that come out with the expected ones. A
 * table of sequences goes through decodeAll(), which drains with nextAfterTimeout(), so that a
 * cut-off tail becomes keys as well. Separate tests call next() between feeds to see what is held
 * back, and cover clear(), input without UTF-8 and terminal key strings. Two tests with seeded
 * random input check that reading byte by byte gives the same keys and that arbitrary bytes drain
 * completely.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "terminal/key_name.h"

namespace kelvora {

// Failure messages name the key instead of dumping its bytes. Static: this test's own.
static void PrintTo(const Key& key, std::ostream* os) {
    *os << keyName(key);
}

namespace {

using Kind = Key::Kind;

Key k(Kind kind) {
    return Key::named(kind);
}

std::vector<Key> decodeAll(KeyDecoder& decoder) {
    std::vector<Key> keys;
    while (auto key = decoder.nextAfterTimeout())
        keys.push_back(*key);
    return keys;
}

std::vector<Key> decodeAll(std::string_view bytes, bool utf8 = true) {
    KeyDecoder decoder({}, utf8);
    decoder.feed(bytes);
    return decodeAll(decoder);
}

// One row of the table. The name becomes part of the test's name, so googletest needs it unique
// and made of letters, digits or underscores. The bytes are a std::string because a row may hold a
// zero byte.
struct SequenceCase {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
};

const Key other = k(Kind::Other);

// googletest finds this through the argument's namespace, so it has to stay beside SequenceCase.
void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class KeySequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(KeySequences, DecodeToKeys) {
    const SequenceCase& c = GetParam();
    EXPECT_EQ(decodeAll(c.bytes), c.keys);
}

// Modifier 5 is Ctrl in the xterm form, so ESC [ 1 ; 5 D is Ctrl+Left, while 2 (Shift) and 3 (Alt)
// give Other, and so does Ctrl+Up. The tilde codes have gaps: 15 is F5, 17 is F6 and 16 is no key.
// In UTF-8, c3 a9 is U+00E9, which is byte 130 in code page 437. The altLetters string is written
// in two parts because A is a hex digit and would join the escape before it. The controlBytes row
// passes its length, 8, since its last byte is zero.
INSTANTIATE_TEST_SUITE_P(
    Xterm, KeySequences,
    testing::Values(
        SequenceCase{"arrows",
                     "\x1b[A\x1b[B\x1b[C\x1b[D",
                     {k(Kind::Up), k(Kind::Down), k(Kind::Right), k(Kind::Left)}},
        SequenceCase{"ss3Arrows",
                     "\x1bOA\x1bOB\x1bOC\x1bOD",
                     {k(Kind::Up), k(Kind::Down), k(Kind::Right), k(Kind::Left)}},
        SequenceCase{"homeEndAllForms",
                     "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
                     {k(Kind::Home), k(Kind::End), k(Kind::Home), k(Kind::End), k(Kind::Home),
                      k(Kind::End), k(Kind::Home), k(Kind::End)}},
        SequenceCase{"editingKeys",
                     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                     {k(Kind::Insert), k(Kind::Delete), k(Kind::PageUp), k(Kind::PageDown)}},
        SequenceCase{"ctrlForms",
                     "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H\x1b[4;5~\x1b[1;5~",
                     {k(Kind::CtrlLeft), k(Kind::CtrlRight), k(Kind::CtrlEnd), k(Kind::CtrlHome),
                      k(Kind::CtrlEnd), k(Kind::CtrlHome)}},
        SequenceCase{"rxvtCtrlForms",
                     "\x1bOd\x1bOc\x1b[8^\x1b[7^",
                     {k(Kind::CtrlLeft), k(Kind::CtrlRight), k(Kind::CtrlEnd), k(Kind::CtrlHome)}},
        SequenceCase{"otherModifiersAreUnknown",
                     "\x1b[1;2D\x1b[1;3C\x1b[1;5A\x1b[3;5~\x1b[2;2~",
                     {other, other, other, other, other}},
        SequenceCase{"functionKeysSs3",
                     "\x1bOP\x1bOQ\x1bOR\x1bOS",
                     {Key::function(1), Key::function(2), Key::function(3), Key::function(4)}},
        SequenceCase{"functionKeysTilde",
                     "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                     {Key::function(1), Key::function(5), Key::function(6), Key::function(10),
                      Key::function(11), Key::function(12)}},
        SequenceCase{
            "linuxConsoleFunctionKeys", "\x1b[[A\x1b[[E", {Key::function(1), Key::function(5)}},
        SequenceCase{"functionKeysWithModifiers",
                     "\x1b[15;2~\x1b[1;5P\x1bO2Q\x1b[24;3~",
                     {other, other, other, other}},
        SequenceCase{"unusedCodesAndFinals",
                     "\x1b[16~\x1b[99~\x1b[Z\x1b[?1;2c\x1b[I",
                     {other, other, other, other, other}},
        SequenceCase{"altLetters",
                     "\x1bx\x1b"
                     "A\x1b\x7f",
                     {other, other, other}},
        SequenceCase{"escThenEsc", "\x1b\x1b[D", {k(Kind::Escape), k(Kind::Left)}},
        SequenceCase{"controlBytes",
                     std::string("\x7f\x08\x0d\x09\x03\x0a\x01\x00", 8),
                     {k(Kind::Backspace), k(Kind::Backspace), k(Kind::Enter), k(Kind::Tab),
                      Key::character(3), Key::character(10), Key::character(1), Key::character(0)}},
        SequenceCase{"text",
                     "aZ9 ,\"",
                     {Key::character('a'), Key::character('Z'), Key::character('9'),
                      Key::character(' '), Key::character(','), Key::character('"')}},
        SequenceCase{"utf8MapsToCodePage",
                     "\xc3\xa9\xe2\x95\x90\xc3\x9c",
                     {Key::character(130), Key::character(205), Key::character(154)}},
        SequenceCase{"utf8NotInCodePage",
                     "\xe2\x82\xac\xf0\x9f\x98\x80x",
                     {other, other, Key::character('x')}},
        SequenceCase{"invalidUtf8",
                     "\x80\xc3x\xc0\xaf\xe0\x80\xaf",
                     {other, other, Key::character('x'), other, other, other}},
        SequenceCase{"brokenSequenceKeepsNextByte", "\x1b[1\x03", {other, Key::character(3)}},
        SequenceCase{"loneEscAfterTimeout", "\x1b", {k(Kind::Escape)}},
        SequenceCase{"cutSequenceAfterTimeout",
                     "\x1b[1;5",
                     {k(Kind::Escape), Key::character('['), Key::character('1'),
                      Key::character(';'), Key::character('5')}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
    KeyDecoder decoder;
    for (std::string_view part : {"\x1b", "[", "1", ";", "5"}) {
        decoder.feed(part);
        EXPECT_EQ(decoder.next(), std::nullopt) << part;
        EXPECT_TRUE(decoder.hasPending());
    }
    // D completes the held sequence, and q must stay behind as a key of its own.
    decoder.feed("Dq");
    EXPECT_EQ(decoder.next(), k(Kind::CtrlLeft));
    EXPECT_EQ(decoder.next(), Key::character('q'));
    EXPECT_EQ(decoder.next(), std::nullopt);
    EXPECT_FALSE(decoder.hasPending());

    // e2 95 91 is U+2551, the double vertical line, byte 186 in code page 437; two of its three
    // bytes do not make a key yet.
    decoder.feed("\xe2\x95");
    EXPECT_EQ(decoder.next(), std::nullopt);
    decoder.feed("\x91");
    EXPECT_EQ(decoder.next(), Key::character(186));
}

// A cut-off character gives one Other for both bytes, whereas the cut-off escape sequence in the
// table gives Escape and then a key for each further byte.
TEST(KeyDecoder, TimeoutOnCutUtf8GivesOneUnknownKey) {
    KeyDecoder decoder;
    decoder.feed("\xe2\x95");
    EXPECT_EQ(decoder.nextAfterTimeout(), other);
    EXPECT_FALSE(decoder.hasPending());
}

TEST(KeyDecoder, ClearDropsHeldBytes) {
    KeyDecoder decoder;
    // The a and b are complete keys not read yet; clear() drops them along with the begun
    // sequence.
    decoder.feed("ab\x1b[");
    decoder.clear();
    EXPECT_FALSE(decoder.hasPending());
    EXPECT_EQ(decoder.nextAfterTimeout(), std::nullopt);
}

// In UTF-8 the first two bytes would be one character, 130; here they stay 195 and 169.
TEST(KeyDecoder, WithoutUtf8BytesAbove127AreCharacters) {
    EXPECT_EQ(decodeAll("\xc3\xa9\xcd", false),
              (std::vector<Key>{Key::character(0xc3), Key::character(0xa9), Key::character(0xcd)}));
}

TEST(KeyDecoder, TerminalKeyStringsComeFirst) {
    // A terminal whose description gives its own strings, one of which the built-in rules would
    // read differently, one that only they would not know, and one that is a longer form of
    // another.
    KeyDecoder decoder({{"\x1b[[Z", k(Kind::Home)},
                        {"\x1b[1;9X", k(Kind::CtrlEnd)},
                        {"\x1bOq", k(Kind::Delete)},
                        {"\x1bOqq", k(Kind::Insert)},
                        {"x", k(Kind::Left)}});
    // The second string is cut before its X, so the decoder must wait for the rest of a terminal
    // key string too.
    decoder.feed("\x1b[[Z\x1b[1;9");
    EXPECT_EQ(decoder.next(), k(Kind::Home));
    EXPECT_EQ(decoder.next(), std::nullopt);
    // ESC O q is complete but also begins ESC O q q, so the longer string wins when its last q is
    // there. The next ESC O q is followed by ESC, which rules the longer one out, and gives
    // Delete. The final x stays a plain character although the list maps it to Left.
    decoder.feed("X\x1bOqq\x1bOq\x1b[Dx");
    EXPECT_EQ(decodeAll(decoder),
              (std::vector<Key>{k(Kind::CtrlEnd), k(Kind::Insert), k(Kind::Delete), k(Kind::Left),
                                Key::character('x')}));
}

// However the bytes are split into reads, the keys are the same, and any bytes at all decode to
// keys without being stuck or lost.
TEST(KeyDecoder, SplitReadsGiveTheSameKeys) {
    std::mt19937 random(12345);
    // Each piece is complete by itself, so next() alone must empty the decoder. A lone ESC in this
    // list could merge with the piece after it.
    const std::vector<std::string> pieces = {"\x1b[1;5D", "\x1b[3~", "\x1bOP",       "\xc3\xa9",
                                             "a",         "\x7f",    "\x1b[24~",     "\x1b[[B",
                                             "\x1bx",     "\r",      "\xe2\x95\x91", "\x1b[8^"};
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int i = 0; i < 12; ++i)
            bytes += pieces[random() % pieces.size()];
        const std::vector<Key> whole = decodeAll(bytes);
        KeyDecoder decoder;
        std::vector<Key> split;
        for (char c : bytes) {
            decoder.feed(std::string_view(&c, 1));
            while (auto key = decoder.next())
                split.push_back(*key);
        }
        EXPECT_FALSE(decoder.hasPending());
        EXPECT_EQ(split, whole);
    }
}

TEST(KeyDecoder, RandomBytesAlwaysDrain) {
    std::mt19937 random(678);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(1 + random() % 40, '\0');
        // About a quarter of the bytes are forced to ESC, which makes begun and broken sequences
        // frequent.
        for (char& c : bytes)
            c = static_cast<char>(random() % 4 == 0 ? 0x1b : random());
        KeyDecoder decoder;
        decoder.feed(bytes);
        std::size_t keys = 0;
        while (decoder.nextAfterTimeout())
            ++keys;
        EXPECT_FALSE(decoder.hasPending());
        // A key uses at least one byte and the input is never empty, so the count lies between 1
        // and the number of bytes.
        EXPECT_GE(keys, 1u);
        EXPECT_LE(keys, bytes.size());
    }
}

}  // namespace

}  // namespace kelvora
