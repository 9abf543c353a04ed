#include "files/field_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/test_support.h"

namespace {

/// Bytes in memory with the end-of-data rule of a text file (byte 26 ends the data).
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    int peek() override {
        if (next_ == bytes_.size() || bytes_[next_] == 26)
            return endOfData;
        return static_cast<unsigned char>(bytes_[next_]);
    }
    void advance() override { ++next_; }
    std::string rest() const { return bytes_.substr(next_); }

  private:
    std::string bytes_;
    std::size_t next_ = 0;
};

/// Reads values of `width` until 62 and returns them, trailing spaces shown as they are stored.
std::vector<std::string> valuesOf(const std::string& bytes, std::size_t width) {
    MemorySource source(bytes);
    std::vector<std::string> values;
    for (;;) {
        std::string value(width, '#');
        std::optional<ErrorCode> code = codeOf([&] { readValue(source, value); });
        if (code) {
            EXPECT_EQ(*code, ErrorCode::InputPastEndOfFile);
            EXPECT_EQ(value, std::string(width, '#')) << "a failed read stores nothing";
            return values;
        }
        values.push_back(value);
    }
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

struct ReaderCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> values;  // unpadded; compared at width 6
};

class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, ValuesUntilInputPastEnd) {
    const ReaderCase& c = GetParam();
    std::vector<std::string> expected;
    for (const std::string& value : c.values)
        expected.push_back(padded(value, 6));
    EXPECT_EQ(valuesOf(c.bytes, 6), expected) << c.what;
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Rules, Reader,
    ::testing::Values(
        ReaderCase{"empty input", "", {}}, ReaderCase{"only spaces", "   ", {}},
        ReaderCase{"quoted line", "\"ab\",\"c d\",\"e\"\r\n", {"ab", "c d", "e"}},
        ReaderCase{"spaces before a quote skipped, inside kept", "  \" a \"  ,\"b\"", {" a ", "b"}},
        ReaderCase{"comma, CR and LF inside quotes", "\"a,\r\nb\"", {"a,\r\nb"}},
        ReaderCase{"zero bytes dropped in quotes", "\"A\0B\""s, {"AB"}},
        ReaderCase{"zero bytes dropped unquoted", "A\0B,"s, {"AB"}},
        ReaderCase{"unclosed quote ends at end of data", "\"abc", {"abc"}},
        ReaderCase{
            "byte after closing quote begins the next value", "\"ab\"cd,e", {"ab", "cd", "e"}},
        ReaderCase{"lone line end gives an empty value", "\"a\"\r\n\r\n", {"a", ""}},
        ReaderCase{"CR alone ends a line", "a\rb\r", {"a", "b"}},
        ReaderCase{"LF keeps the value going", "a\nb,c", {"ab", "c"}},
        ReaderCase{"CR directly after LF dropped", "a\n\rb\rc", {"ab", "c"}},
        ReaderCase{"CR after LF and a zero byte ends the value", "a\n\0\rb"s, {"a", "b"}},
        ReaderCase{"unquoted trims spaces and tabs in front, spaces behind",
                   "\t \tab  ,  c d  \r\n",
                   {"ab", "c d"}},
        ReaderCase{"tabs behind are data", "ab\t,", {"ab\t"}},
        ReaderCase{"empty values between commas", ",,x", {"", "", "x"}},
        ReaderCase{"byte 26 ends the data", "\"a\",\"b\"\x1a\"c\"", {"a", "b"}},
        ReaderCase{"byte 26 ends a quoted value", "\"a\x1a\"b\"", {"a"}},
        ReaderCase{
            "long values are cut at the width", "\"abcdefghij\",klmnopq", {"abcdef", "klmnop"}},
        ReaderCase{"value with 10 and 13 unquoted", "ab\n\rcd\r\n\"e\"", {"abcd", "e"}}));

TEST(Reader, ValuesOfAnyLengthAreReadWhole) {
    for (std::size_t length : {255u, 256u, 511u, 512u, 513u, 5000u}) {
        std::string quoted = "\"" + std::string(length, 'q') + "\",\"next\"";
        EXPECT_EQ(valuesOf(quoted, 4), (std::vector<std::string>{"qqqq", "next"})) << length;
        std::string unquoted = std::string(length, 'u') + ",next";
        EXPECT_EQ(valuesOf(unquoted, 4), (std::vector<std::string>{"uuuu", "next"})) << length;
    }
}

TEST(Reader, EndOfDataStaysAtByte26) {
    MemorySource source("\"a\"\x1a rest");
    std::string value(3, ' ');
    readValue(source, value);
    EXPECT_EQ(codeOf([&] { readValue(source, value); }), ErrorCode::InputPastEndOfFile);
    EXPECT_EQ(codeOf([&] { readValue(source, value); }), ErrorCode::InputPastEndOfFile);
    EXPECT_EQ(source.rest(), "\x1a rest");
}

TEST(Reader, NothingIsSkippedAfterAValue) {
    MemorySource source("\"a\",\"b\" x");
    std::string value(1, ' ');
    readValue(source, value);
    readValue(source, value);
    EXPECT_EQ(source.rest(), "x");
}

}  // namespace
