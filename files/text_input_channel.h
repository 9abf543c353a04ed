#pragma once

#include <array>
#include <memory>
#include <string>

#include "files/byte_source.h"
#include "files/channel.h"

namespace kelvora {

/// A text file open for reading from its start through a 512-byte buffer. Byte 26 ends the
/// data and is never taken.
class TextInputChannel : public Channel, public ByteSource {
  public:
    static constexpr std::size_t bufferSize = 512;

    static std::unique_ptr<TextInputChannel> open(const std::string& path, ChannelName name);

  private:
    using Channel::Channel;
    /// Reads the next 512 bytes once the buffer is used up; the window stops before a 26.
    bool refill() override;

    std::array<unsigned char, bufferSize> buffer_{};
    /// Once the file has run out, or a 26 has been met, it stays out: nothing is read again.
    bool exhausted_ = false;
};

}  // namespace kelvora
