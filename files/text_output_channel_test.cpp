/*
 * Drives a text output channel with writes around its buffer size and compares the outcome with a
 * plain model. The first test grows the expected contents in a string beside the channel and reads
 * the file back after the writes, once a first buffer has filled, and after close(). The second
 * follows the print position across write-outs. carried() redoes the field mapping one byte at a
 * time, so a mistake in the sixteen-byte copy cannot hide in the expected text.
 */
#include "files/text_output_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace kelvora {

namespace {

using namespace std::string_literals;

class TextOutput : public TempDirTest {};

/// A field as a line carries it, byte by byte.
std::string carried(const std::string& field) {
    std::string bytes = field;
    for (char& byte : bytes) {
        if (byte == '"')
            byte = '\'';
        else if (byte == 26 || byte == '\n' || byte == '\r')
            byte = ' ';
    }
    return bytes;
}

/// `length` bytes that put a quote, a 26, a zero byte and a CR at every buffer position in turn.
std::string awkwardField(std::size_t length, std::size_t seed) {
    const std::string pattern = "a\"\x1a\0\rb\n\xff"s;
    std::string field;
    // The step 7 shares no factor with the pattern's 8 bytes, so any eight bytes in a row hold the
    // whole pattern; seed 0 takes places 0, 7, 6, 5 and so on.
    for (std::size_t i = 0; i < length; ++i)
        field += pattern[(i * 7 + seed) % pattern.size()];
    return field;
}

TEST_F(TextOutput, WritesWholeBuffersAsTheyFillAndTheRestAtClose) {
    auto out = TextOutputChannel::open("out", {"out", "OUT."});
    std::string expected;
    auto check = [&](const std::string& step) {
        // Rounds down to whole buffers: at exactly two buffers both must be on disk already, at
        // two and a half still just two.
        std::size_t writtenOut =
            expected.size() / TextOutputChannel::bufferSize * TextOutputChannel::bufferSize;
        if (writtenOut == 0)
            return;  // not even cut yet: the file does not matter here
        EXPECT_EQ(readFile("out"), expected.substr(0, writtenOut)) << step;
    };
    constexpr std::size_t buffer = TextOutputChannel::bufferSize;
    const std::size_t lengths[] = {
        0, 1, 36, buffer - 1, buffer, buffer + 1, 3 * buffer - 36, 30, 2 * buffer};
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        std::string a = awkwardField(lengths[i], i);
        std::string b = awkwardField(lengths[(i + 3) % std::size(lengths)], i + 1);
        std::string c = awkwardField(lengths[(i + 5) % std::size(lengths)], i + 2);
        out->writeFields(a, b, c);
        expected += "\"" + carried(a) + "\",\"" + carried(b) + "\",\"" + carried(c) + "\"\r\n";
        check("line " + std::to_string(i));
        std::string text = awkwardField(lengths[i] + 100, i);
        out->writeBytes(text);
        expected += text;  // printed text goes out as it stands
        check("text " + std::to_string(i));
        out->writeLineEnd();
        expected += "\r\n";
        check("line end " + std::to_string(i));
    }
    // All the writes add up to 32 buffers and 1132 bytes. Without a remainder, close() would have
    // nothing left to write and the last comparison would not test it.
    ASSERT_NE(expected.size() % TextOutputChannel::bufferSize, 0u) << "a partial buffer is left";
    out->close();
    EXPECT_EQ(readFile("out"), expected);
}

TEST_F(TextOutput, PositionCountsAcrossWriteOuts) {
    constexpr int buffer = TextOutputChannel::bufferSize;
    // `position` is what counts after the last CR: the CR that ends a buffer is followed by five
    // control bytes, which count nothing, and a "q", giving 1.
    struct Case {
        const char* what;
        std::vector<std::string> writes;
        int position;
    } cases[] = {
        {"a run over several buffers", {std::string(2 * buffer + 276, 'y')}, 2 * buffer + 276},
        {"a CR in the first buffer, none after",
         {"x\r" + std::string(buffer + 88, 'y')},
         buffer + 88},
        {"a CR in the last buffer", {std::string(buffer + 88, 'y') + "\rzz"}, 2},
        {"a CR as the last byte of a buffer",
         {std::string(buffer - 1, 'y') + "\r" + std::string(5, '\x01') + "q"},
         1},
        {"control bytes count nothing", {std::string(buffer + 188, '\x1f'), "\x80 "}, 2},
        {"runs in several writes",
         {std::string(buffer - 12, 'y'), std::string(20, 'y'), "\r", "ab"},
         2},
    };
    for (const Case& c : cases) {
        auto out = TextOutputChannel::open("out", {"out", "OUT."});
        for (const std::string& bytes : c.writes)
            out->writeBytes(bytes);
        EXPECT_EQ(out->position(), c.position) << c.what;
        // The line ends in CR LF, so the position returns to 0 from whatever column the case left.
        out->writeFields("a\rb"s, "c"s, "d"s);
        EXPECT_EQ(out->position(), 0) << c.what;
        out->close();
    }
}

}  // namespace

}  // namespace kelvora
