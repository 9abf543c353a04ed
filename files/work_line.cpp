/*
 * Builds a work-file line in memory. workLine() lets emitWorkLine() decide the order of quotes,
 * commas and fields, and StringSink appends each piece to the string. Field bytes pass through
 * copyFieldBytes(), which maps them one for one, so a field keeps its length.
 */
#include "files/work_line.h"

#include <cstdint>

#include "core/sixteen_bytes.h"

namespace kelvora {

namespace {

constexpr std::uint8_t quote = '"';
constexpr std::uint8_t apostrophe = '\'';
constexpr std::uint8_t space = ' ';
constexpr std::uint8_t lineFeed = '\n';
constexpr std::uint8_t carriageReturn = '\r';
constexpr std::uint8_t endOfFile = 26;

/// A double quote becomes an apostrophe, a line end or an end-of-file byte a space; one byte or
/// sixteen at a time.
constexpr auto fieldBytes = [](auto bytes) {
    bytes = replaced(bytes, bytes == quote, apostrophe);
    return replaced(bytes, (bytes == lineFeed) | (bytes == carriageReturn) | (bytes == endOfFile),
                    space);
};

}  // namespace

void copyFieldBytes(char* to, const char* from, std::size_t count) {
    copyMapped(to, from, count, fieldBytes);
}

namespace {

class StringSink {
  public:
    explicit StringSink(std::string& line) : line_(line) {}
    void text(std::string_view bytes) { line_ += bytes; }
    void field(std::span<const char> bytes) {
        std::size_t at = line_.size();
        // Grow first, then ask for data(): resizing may move the string's storage, so only the
        // offset `at` is kept across it.
        line_.resize(at + bytes.size());
        copyFieldBytes(line_.data() + at, bytes.data(), bytes.size());
    }

  private:
    std::string& line_;
};

}  // namespace

std::string workLine(std::span<const char> field1, std::span<const char> field2,
                     std::span<const char> field3) {
    std::string line;
    // The 10 is six quotes, two commas, CR and LF: fields of 36, 30 and 30 bytes make a line of
    // 106.
    line.reserve(field1.size() + field2.size() + field3.size() + 10);
    StringSink sink(line);
    emitWorkLine(field1, field2, field3, sink);
    return line;
}

}  // namespace kelvora
