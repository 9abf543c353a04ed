#include "files/text_input_channel.h"

#include <gtest/gtest.h>

#include <string>

#include "files/field_reader.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

class TextInput : public TempDirTest {};

/// Rewriting the file while it is read shows exactly which bytes the channel had already
/// buffered: the values read before a refill are the old bytes, the ones after it the new.
TEST_F(TextInput, ReadsABufferFullOnlyWhenTheLastIsUsedUp) {
    struct Case {
        const char* what;
        std::string value;  // repeated, then rewritten with 'a' turned into 'b'
    } cases[] = {
        {"unquoted values end at a buffer boundary", "a,"},
        {"quoted values end at a buffer boundary", "\"a\","},
        {"a value straddles the boundary", "\"aaaaaa\"\r\n"},
    };
    for (const Case& c : cases) {
        // The values that begin in the first buffer read old bytes.
        const std::size_t expected =
            (TextInputChannel::bufferSize + c.value.size() - 1) / c.value.size();
        std::string old;
        while (old.size() < 3 * TextInputChannel::bufferSize)
            old += c.value;
        std::string rewritten = old;
        std::replace(rewritten.begin(), rewritten.end(), 'a', 'b');
        writeFile("in", old);
        auto in = TextInputChannel::open("in", {"in", "IN."});
        std::string value(1, ' ');
        readValue(*in, value);
        ASSERT_EQ(value, "a") << c.what;
        writeFile("in", rewritten);
        std::size_t oldValues = 1;
        for (readValue(*in, value); value == "a"; readValue(*in, value))
            ++oldValues;
        EXPECT_EQ(value, "b") << c.what;
        EXPECT_EQ(oldValues, expected) << c.what;
        in->close();
    }
}

TEST_F(TextInput, Byte26StopsReadingForGood) {
    const std::size_t buffer = TextInputChannel::bufferSize;
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, buffer - 1, buffer, buffer + 188}) {
        std::string bytes(at, ',');
        bytes += "\x1a\"x\"";
        writeFile("in", bytes);
        auto in = TextInputChannel::open("in", {"in", "IN."});
        std::string value(1, '#');
        std::size_t values = 0;
        while (in->peek() != ByteSource::endOfData) {
            readValue(*in, value);
            ++values;
        }
        EXPECT_EQ(values, at) << at;
        writeFile("in", std::string(at + 2000, 'y'));
        EXPECT_EQ(in->peek(), ByteSource::endOfData) << "nothing more is read, " << at;
        EXPECT_EQ(value, at == 0 ? "#" : " ") << at;
        in->close();
    }
}

}  // namespace

}  // namespace kelvora
