#include "files/field_reader.h"

#include <string>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/failure.h"
#include "core/sixteen_bytes.h"

namespace kelvora {

namespace {

constexpr int quote = '"';
constexpr int comma = ',';
constexpr int carriageReturn = '\r';
constexpr int lineFeed = '\n';
constexpr int space = ' ';
constexpr int tab = '\t';

/// A double quote or a zero byte, tested one or sixteen at a time.
constexpr auto isQuoteOrZero = [](auto bytes) {
    return (bytes == static_cast<std::uint8_t>(quote)) | (bytes == 0);
};

/// How many bytes come before the first double quote or zero byte in `bytes`: all of them when
/// there is none.
std::size_t lengthBeforeQuoteOrZero(std::span<const unsigned char> bytes) {
    return lengthBeforeFirst(bytes.data(), bytes.size(), isQuoteOrZero);
}

/// Collects the stored part of a value: bytes past the width are counted out, not kept, so a
/// value of any length is read whole without holding it.
class Value {
  public:
    explicit Value(std::span<char> destination) : destination_(destination) {}
    void append(int byte) {
        if (length_ < destination_.size())
            destination_[length_] = static_cast<char>(byte);
        ++length_;
    }
    void appendRun(std::span<const unsigned char> bytes) {
        if (length_ < destination_.size()) {
            std::size_t kept = std::min(bytes.size(), destination_.size() - length_);
            std::memcpy(destination_.data() + length_, bytes.data(), kept);
        }
        length_ += bytes.size();
    }
    bool empty() const { return length_ == 0; }
    /// Pads the destination with spaces. Trailing spaces of the value need no removal: removing
    /// them and padding with spaces stores the same bytes.
    void store() {
        std::size_t kept = std::min(length_, destination_.size());
        std::fill(destination_.begin() + static_cast<std::ptrdiff_t>(kept), destination_.end(),
                  ' ');
    }

  private:
    std::span<char> destination_;
    std::size_t length_ = 0;
};

/// Consumes a line end's 13 and a directly following 10.
void takeLineEnd(ByteSource& source) {
    source.advance();
    if (source.peek() == lineFeed)
        source.advance();
}

void readQuoted(ByteSource& source, Value& value) {
    source.advance();
    // The value runs to the closing quote, scanned for a window at a time; zero bytes are
    // dropped.
    while (source.peek() != ByteSource::endOfData) {
        std::span<const unsigned char> bytes = source.window();
        std::size_t length = lengthBeforeQuoteOrZero(bytes);
        value.appendRun(bytes.first(length));
        source.take(length);
        if (length == bytes.size())
            continue;
        if (bytes[length] == quote)
            break;
        source.advance();
    }
    if (source.peek() == quote)
        source.advance();
    while (source.peek() == space)
        source.advance();
    int next = source.peek();
    if (next == comma)
        source.advance();
    else if (next == carriageReturn)
        takeLineEnd(source);
}

void readUnquoted(ByteSource& source, Value& value) {
    bool afterDroppedLineFeed = false;
    for (int byte = source.peek(); byte != ByteSource::endOfData; byte = source.peek()) {
        if (byte == comma) {
            source.advance();
            return;
        }
        if (byte == carriageReturn && !afterDroppedLineFeed) {
            takeLineEnd(source);
            return;
        }
        source.advance();
        bool dropped = byte == 0 || byte == lineFeed || byte == carriageReturn;
        afterDroppedLineFeed = byte == lineFeed;
        if (dropped || (value.empty() && (byte == space || byte == tab)))
            continue;
        value.append(byte);
    }
}

/// Whether the `size` bytes at `bytes` hold no double quote and no zero byte.
bool freeOfQuotesAndZeros(const unsigned char* bytes, std::size_t size) {
    return !holdsForAny(bytes, size, isQuoteOrZero);
}

/// Whether `bytes` begins with a quoted value of `width` bytes, free of quotes and zero bytes,
/// its closing quote followed by `after`.
bool wholeValueAt(const unsigned char* bytes, std::size_t width, char after) {
    return bytes[0] == quote && bytes[width + 1] == quote &&
           bytes[width + 2] == static_cast<unsigned char>(after) &&
           freeOfQuotesAndZeros(bytes + 1, width);
}

}  // namespace

void readValue(ByteSource& source, std::span<char> destination, std::string_view fileName) {
    while (source.peek() == space)
        source.advance();
    if (source.peek() == ByteSource::endOfData)
        refuseWithReason(ErrorCode::InputPastEndOfFile, std::string(fileName),
                         "the file has no more lines");
    Value value(destination);
    if (source.peek() == quote)
        readQuoted(source, value);
    else
        readUnquoted(source, value);
    value.store();
}

void readValues(ByteSource& source, std::span<char> field1, std::span<char> field2,
                std::span<char> field3, std::string_view fileName) {
    // The fields are filled only once the whole line has been found as expected, so a line of
    // another shape is read by the rules from its start.
    const std::span<const unsigned char> bytes = source.window();
    const std::size_t second = field1.size() + 3;
    const std::size_t third = second + field2.size() + 3;
    const std::size_t length = third + field3.size() + 4;
    if (bytes.size() >= length && wholeValueAt(bytes.data(), field1.size(), ',') &&
        wholeValueAt(bytes.data() + second, field2.size(), ',') &&
        wholeValueAt(bytes.data() + third, field3.size(), '\r') && bytes[length - 1] == lineFeed) {
        std::memcpy(field1.data(), bytes.data() + 1, field1.size());
        std::memcpy(field2.data(), bytes.data() + second + 1, field2.size());
        std::memcpy(field3.data(), bytes.data() + third + 1, field3.size());
        source.take(length);
        return;
    }
    readValue(source, field1, fileName);
    readValue(source, field2, fileName);
    readValue(source, field3, fileName);
}

}  // namespace kelvora
