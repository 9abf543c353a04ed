#pragma once

#include <cstddef>
#include <span>

namespace kelvora {

/// The bytes a work-file reader takes: a window onto the bytes at hand, refilled by the source
/// when it is used up, so that the reader can scan runs of bytes and still take them one at a
/// time where a rule needs it.
class ByteSource {
  public:
    static constexpr int endOfData = -1;

    virtual ~ByteSource() = default;
    /// The next byte (0 to 255) without taking it, or endOfData when no byte is left or the next
    /// is 26.
    int peek() { return (next_ != end_ || refill()) ? *next_ : endOfData; }
    /// Takes the byte peek() showed; never called at end of data.
    void advance() { ++next_; }
    /// The bytes that can be taken without refilling, the next one first; never holds a 26.
    /// Empty when the window is used up: peek() then refills it.
    std::span<const unsigned char> window() const {
        return {next_, static_cast<std::size_t>(end_ - next_)};
    }
    /// Takes the first `count` bytes of window().
    void take(std::size_t count) { next_ += count; }

  protected:
    /// Called only when the window is used up: sets a new window of at least one byte and
    /// returns true, or returns false at end of data.
    virtual bool refill() = 0;
    void setWindow(std::span<const unsigned char> bytes) {
        next_ = bytes.data();
        end_ = bytes.data() + bytes.size();
    }

  private:
    const unsigned char* next_ = nullptr;
    const unsigned char* end_ = nullptr;
};

}  // namespace kelvora
