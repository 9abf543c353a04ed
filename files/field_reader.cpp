#include "files/field_reader.h"

#include <string>

#include <algorithm>
#include <cstring>

#include "core/failure.h"

namespace kelvora {

namespace {

constexpr int quote = '"';
constexpr int comma = ',';
constexpr int carriageReturn = '\r';
constexpr int lineFeed = '\n';
constexpr int space = ' ';
constexpr int tab = '\t';

/// How many bytes come before the first `byte` in `bytes`: all of them when there is none.
std::size_t lengthBefore(std::span<const unsigned char> bytes, int byte) {
    const void* found = std::memchr(bytes.data(), byte, bytes.size());
    return found == nullptr
               ? bytes.size()
               : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes.data());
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
    /// Appends a run of bytes, dropping its zero bytes.
    void appendWithoutZeros(std::span<const unsigned char> bytes) {
        while (!bytes.empty()) {
            std::size_t piece = lengthBefore(bytes, 0);
            appendRun(bytes.first(piece));
            bytes = bytes.subspan(std::min(piece + 1, bytes.size()));
        }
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
    void appendRun(std::span<const unsigned char> bytes) {
        if (length_ < destination_.size()) {
            std::size_t kept = std::min(bytes.size(), destination_.size() - length_);
            std::memcpy(destination_.data() + length_, bytes.data(), kept);
        }
        length_ += bytes.size();
    }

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
    // The value runs to the closing quote, scanned for a window at a time.
    while (source.peek() != ByteSource::endOfData) {
        std::span<const unsigned char> bytes = source.window();
        std::size_t length = lengthBefore(bytes, quote);
        value.appendWithoutZeros(bytes.first(length));
        source.take(length);
        if (length < bytes.size())
            break;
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

}  // namespace kelvora
