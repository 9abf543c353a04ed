#include "files/work_line.h"

#include <bit>
#include <cstring>

namespace kelvora {

namespace {

/// Sixteen bytes at a time: what most targets move and compare in one step.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

constexpr unsigned char quote = '"';
constexpr unsigned char apostrophe = '\'';
constexpr unsigned char space = ' ';
constexpr unsigned char lineFeed = '\n';
constexpr unsigned char carriageReturn = '\r';
constexpr unsigned char endOfFile = 26;

char fieldByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    if (value == quote)
        return static_cast<char>(apostrophe);
    if (value == lineFeed || value == carriageReturn || value == endOfFile)
        return static_cast<char>(space);
    return byte;
}

Bytes16 fieldBytes(Bytes16 bytes) {
    const auto quotes = std::bit_cast<Bytes16>(bytes == quote);
    const auto ends = std::bit_cast<Bytes16>((bytes == lineFeed) | (bytes == carriageReturn) |
                                             (bytes == endOfFile));
    bytes = (bytes & ~quotes) | (quotes & apostrophe);
    return (bytes & ~ends) | (ends & space);
}

void copySixteen(char* to, const char* from) {
    Bytes16 bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    bytes = fieldBytes(bytes);
    std::memcpy(to, &bytes, sizeof bytes);
}

}  // namespace

void copyFieldBytes(char* to, const char* from, std::size_t count) {
    constexpr std::size_t step = sizeof(Bytes16);
    if (count < step) {
        for (std::size_t i = 0; i < count; ++i)
            to[i] = fieldByte(from[i]);
        return;
    }
    std::size_t at = 0;
    for (; at + step <= count; at += step)
        copySixteen(to + at, from + at);
    // The last sixteen bytes again: the ones already written come out the same.
    if (at < count)
        copySixteen(to + count - step, from + count - step);
}

namespace {

class StringSink {
  public:
    explicit StringSink(std::string& line) : line_(line) {}
    void text(std::string_view bytes) { line_ += bytes; }
    void field(std::span<const char> bytes) {
        std::size_t at = line_.size();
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
    line.reserve(field1.size() + field2.size() + field3.size() + 10);
    StringSink sink(line);
    emitWorkLine(field1, field2, field3, sink);
    return line;
}

}  // namespace kelvora
