#pragma once

/// The bytes a work-file reader takes, one at a time.
class ByteSource {
  public:
    static constexpr int endOfData = -1;

    virtual ~ByteSource() = default;
    /// The next byte (0 to 255) without taking it, or endOfData when no byte is left or the next
    /// is 26.
    virtual int peek() = 0;
    /// Takes the byte peek() showed; never called at end of data.
    virtual void advance() = 0;
};
