/*
 * Checks how values are cut out of text by feeding the reader from memory instead of a file. The
 * source hands out its bytes in windows of a chosen size, so the same input is read with breaks at
 * many places and must give the same result each time. One group of tests compares the values with
 * a table of expected ones. Another reads a line both through readValues and through three
 * readValue calls, and requires equal fields, equal error codes and equal bytes left over.
 */
#include "files/field_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace kelvora {

namespace {

/// Bytes in memory with the end-of-data rule of a text file (byte 26 ends the data), handed out
/// in windows of at most `windowSize` bytes, so that values and line ends straddle refills.
class MemorySource : public ByteSource {
  public:
    // The largest size_t, so refill is limited only by the end of the data.
    static constexpr std::size_t whole = std::string::npos;

    explicit MemorySource(std::string bytes, std::size_t windowSize = whole)
        : bytes_(std::move(bytes)), windowSize_(windowSize) {}
    // windowEnd_ is the index just past the current window, so taking off the unread part of the
    // window gives the first unread byte. With 9 bytes in one window and 1 still unread, the
    // result starts at index 8.
    std::string rest() const { return bytes_.substr(windowEnd_ - window().size()); }

  private:
    bool refill() override {
        EXPECT_TRUE(window().empty()) << "refilled before the window was used up";
        std::size_t start = windowEnd_;
        // When there is no byte 26, find returns npos and min turns it into the size. Byte 26
        // itself is never part of a window.
        std::size_t stop = std::min(bytes_.find('\x1a', start), bytes_.size());
        // Takes the minimum of two lengths before adding start, since start + windowSize_ would
        // overflow for a whole window.
        windowEnd_ = start + std::min(windowSize_, stop - start);
        setWindow(std::span(reinterpret_cast<const unsigned char*>(bytes_.data()) + start,
                            windowEnd_ - start));
        // At the end of data the window is empty and windowEnd_ stays put, so every later refill
        // stops at the same place.
        return windowEnd_ > start;
    }

    // The windows point into this string, so it must not change while the source is in use.
    std::string bytes_;
    std::size_t windowSize_;
    std::size_t windowEnd_ = 0;
};

// Size 1 puts each byte into a window of its own, which breaks even a 13 from its 10. Only the
// whole window is long enough for readValues to take a line in one step.
constexpr std::size_t windowSizes[] = {1, 2, 3, 7, MemorySource::whole};

/// Reads values of `width` until 62 and returns them, trailing spaces shown as they are stored.
std::vector<std::string> valuesOf(const std::string& bytes, std::size_t width,
                                  std::size_t windowSize) {
    MemorySource source(bytes, windowSize);
    std::vector<std::string> values;
    for (;;) {
        // The # marks show whether a failed read has touched the destination.
        std::string value(width, '#');
        std::optional<ErrorCode> code = codeOf([&] { readValue(source, value); });
        // The loop ends because a successful read takes at least one byte, so the end of data is
        // reached at last.
        if (code) {
            EXPECT_EQ(*code, ErrorCode::InputPastEndOfFile);
            EXPECT_EQ(value, std::string(width, '#')) << "a failed read stores nothing";
            return values;
        }
        values.push_back(value);
    }
}

// Used with texts no longer than width; resize would cut a longer one.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

struct ReaderCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> values;  // unpadded; compared at width 6
    // gtest finds this function by argument lookup and prints the label instead of the raw bytes,
    // some of which are not printable.
    friend void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.what; }
};

class Reader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(Reader, ValuesUntilInputPastEnd) {
    const ReaderCase& c = GetParam();
    std::vector<std::string> expected;
    for (const std::string& value : c.values)
        expected.push_back(padded(value, 6));
    for (std::size_t windowSize : windowSizes)
        EXPECT_EQ(valuesOf(c.bytes, 6, windowSize), expected)
            << c.what << ", window " << windowSize;
}

using namespace std::string_literals;

// Literals with a zero byte need the s suffix, as a plain literal would end at that byte. Two
// cases differ only in a zero byte: in a, 10, 13, b the 13 comes directly after the dropped 10 and
// is dropped too, while in a, 10, 0, 13, b the zero byte lies between them and the 13 ends the
// value.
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
    // The width is only 4, so nearly all of each value is thrown away. Finding "next" as the
    // second value proves that exactly the right number of bytes was passed over.
    for (std::size_t length : {255u, 256u, 511u, 512u, 513u, 5000u}) {
        for (std::size_t windowSize : {std::size_t{7}, std::size_t{512}, MemorySource::whole}) {
            std::string quoted = "\"" + std::string(length, 'q') + "\",\"next\"";
            EXPECT_EQ(valuesOf(quoted, 4, windowSize), (std::vector<std::string>{"qqqq", "next"}))
                << length << ", window " << windowSize;
            std::string unquoted = std::string(length, 'u') + ",next";
            EXPECT_EQ(valuesOf(unquoted, 4, windowSize), (std::vector<std::string>{"uuuu", "next"}))
                << length << ", window " << windowSize;
        }
    }
}

// The closing quote and dropped zero bytes at every place of values around the scan's step.
TEST(Reader, QuoteAndZeroBytesFoundAtEveryPlace) {
    // The scan tests sixteen bytes at a time, so the lengths lie just below, at and above
    // multiples of sixteen. All stay under the width of 48, so nothing is cut off.
    for (std::size_t length : {15u, 16u, 17u, 31u, 32u, 33u, 40u}) {
        for (std::size_t at = 0; at < length; ++at) {
            for (std::size_t windowSize : {std::size_t{7}, MemorySource::whole}) {
                std::string value(length, 'v');
                // Changing letters make a lost or doubled byte visible, which a run of one letter
                // would hide.
                for (std::size_t i = 0; i < length; ++i)
                    value[i] = static_cast<char>('a' + i % 26);
                std::string withZero = value;
                withZero[at] = '\0';
                std::string withoutZero = value;
                // The expected value closes up over the zero byte. With length 17 and at 16, the
                // zero byte is the first one after a full step of sixteen.
                withoutZero.erase(at, 1);
                EXPECT_EQ(valuesOf("\"" + withZero + "\",\"n\"", 48, windowSize),
                          (std::vector<std::string>{padded(withoutZero, 48), padded("n", 48)}))
                    << length << " " << at << ", window " << windowSize;
                // Here the closing quote stands at the place under test; at 0 gives an empty
                // value.
                std::string quoted = "\"" + value.substr(0, at) + "\",\"n\"";
                EXPECT_EQ(
                    valuesOf(quoted, 48, windowSize),
                    (std::vector<std::string>{padded(value.substr(0, at), 48), padded("n", 48)}))
                    << length << " " << at << ", window " << windowSize;
            }
        }
    }
}

/// A work-file line and the widths of the three fields it is read into.
struct LineCase {
    // Holds more than the line itself in most cases, so that the bytes left unread can be
    // compared.
    std::string line;
    std::array<std::size_t, 3> widths;
};

/// Lines of every shape at small widths, and lines of a list record's widths (30, 30 and 36)
/// with a zero byte or a quote at each place of each value: those values take the sixteen-byte
/// steps of the whole-line check, the last one overlapping the step before.
std::vector<LineCase> linesOfEveryShape() {
    std::vector<LineCase> cases;
    // The first two fit the widths 3, 2 and 4 exactly, 19 bytes with quotes, commas and line end.
    // Others depart in one point, such as a lone 13 or a space outside the quotes. Where one value
    // is longer and another shorter, the total is still 19 bytes, so the length alone cannot tell
    // them apart.
    const std::string smallLines[] = {
        "\"abc\",\"de\",\"fghi\"\r\n\"next\"", "\"abc\",\"de\",\"fghi\"\r\n",
        "\"a\0c\",\"de\",\"fghi\"\r\nx"s,      "\"abc\",\"d\"\",\"fghi\"\r\nx",
        "\"abc\",\"de\",\"fghi\"\rx",          "\"abc\",\"de\",\"fghi\"\nx",
        "\"abc\",\"de\",\"fghi\",x",           "\"ab\",\"de\",\"fghij\"\r\nx",
        "\"abcd\",\"d\",\"fghi\"\r\nx",        "\"abc\" ,\"de\",\"fghi\"\r\nx",
        " \"abc\",\"de\",\"fghi\"\r\nx",       "abc,de,fghi\r\nx",
        "\"abc\",\"de\",\"fghi\"\r\n\x1a",
    };
    for (const std::string& line : smallLines)
        cases.push_back({line, {3, 2, 4}});
    const std::array<std::size_t, 3> recordWidths = {30, 30, 36};
    std::array<std::string, 3> values;
    for (std::size_t field = 0; field < 3; ++field) {
        for (std::size_t i = 0; i < recordWidths[field]; ++i)
            values[field] += static_cast<char>('A' + (field * 7 + i) % 26);
    }
    const auto recordLine = [](const std::array<std::string, 3>& v) {
        return "\"" + v[0] + "\",\"" + v[1] + "\",\"" + v[2] + "\"\r\n\"next\"";
    };
    cases.push_back({recordLine(values), recordWidths});
    for (std::size_t field = 0; field < 3; ++field) {
        for (std::size_t at = 0; at < recordWidths[field]; ++at) {
            // A zero byte is dropped and shortens its value by one; a quote closes the value early
            // and shifts what the later fields receive. With 96 places and two marks this gives
            // 192 lines.
            for (const char mark : {'\0', '"'}) {
                std::array<std::string, 3> marked = values;
                marked[field][at] = mark;
                cases.push_back({recordLine(marked), recordWidths});
            }
        }
    }
    return cases;
}

// A whole line read at once gives what three values read by the rules give, and leaves the same
// bytes, whatever the line's shape.
TEST(Reader, LinesReadWholeAsValueByValue) {
    for (const auto& [line, widths] : linesOfEveryShape()) {
        for (std::size_t windowSize : windowSizes) {
            MemorySource whole(line, windowSize);
            // A second source over the same bytes, so that both ways of reading start from the
            // same state.
            MemorySource byValue(line, windowSize);
            std::string expected[3] = {std::string(widths[0], '#'), std::string(widths[1], '#'),
                                       std::string(widths[2], '#')};
            std::string read[3] = {expected[0], expected[1], expected[2]};
            // The expected result comes from readValue itself, so this test shows that the two
            // ways agree; whether the rules are right is settled by the table of cases above.
            const auto expectedCode = codeOf([&] {
                for (std::string& value : expected)
                    readValue(byValue, value);
            });
            // The window filled, as after the line before.
            whole.peek();
            EXPECT_EQ(codeOf([&] { readValues(whole, read[0], read[1], read[2]); }), expectedCode)
                << line;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(read[i], expected[i]) << line << ", window " << windowSize;
            // Equal fields are not enough: a wrong number of bytes taken would only harm the next
            // line.
            EXPECT_EQ(whole.rest(), byValue.rest()) << line << ", window " << windowSize;
        }
    }
}

TEST(Reader, EndOfDataStaysAtByte26) {
    MemorySource source("\"a\"\x1a rest");
    std::string value(3, ' ');
    readValue(source, value);
    EXPECT_EQ(codeOf([&] { readValue(source, value); }), ErrorCode::InputPastEndOfFile);
    // The second failure matters: the first must not have moved the source past byte 26.
    EXPECT_EQ(codeOf([&] { readValue(source, value); }), ErrorCode::InputPastEndOfFile);
    // What is left starts with byte 26 itself, not with the byte after it.
    EXPECT_EQ(source.rest(), "\x1a rest");
}

TEST(Reader, NothingIsSkippedAfterAValue) {
    MemorySource source("\"a\",\"b\" x");
    std::string value(1, ' ');
    readValue(source, value);
    readValue(source, value);
    // The space after the closing quote is taken along while looking for a comma or line end. The
    // x is neither, so it stays as the start of the next value.
    EXPECT_EQ(source.rest(), "x");
}

}  // namespace

}  // namespace kelvora
