#include "files/work_line.h"

namespace kelvora {

void copyFieldBytes(char* to, const char* from, std::size_t count) {
    // Branch-free, so that the compiler can copy many bytes per step.
    for (std::size_t i = 0; i < count; ++i) {
        char byte = from[i];
        byte = byte == '"' ? '\'' : byte;
        to[i] = byte == 26 || byte == '\n' || byte == '\r' ? ' ' : byte;
    }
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
