#pragma once

#include <array>
#include <memory>
#include <string>

#include "files/byte_source.h"
#include "files/channel.h"

/// A text file open for reading from its start through a 512-byte buffer. Byte 26 ends the
/// data and is never taken.
class TextInputChannel : public Channel, public ByteSource {
  public:
    static constexpr std::size_t bufferSize = 512;

    static std::unique_ptr<TextInputChannel> open(const std::string& path,
                                                  std::string canonicalName);

    int peek() override;
    void advance() override { ++next_; }

  private:
    using Channel::Channel;

    std::array<unsigned char, bufferSize> buffer_{};
    std::size_t next_ = 0;
    std::size_t fill_ = 0;
    /// Once the file has run out it stays out: nothing is read again.
    bool exhausted_ = false;
};
