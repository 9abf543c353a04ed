#pragma once

#include <memory>
#include <string>

#include "files/byte_source.h"
#include "files/channel.h"
#include "files/file_block.h"

namespace kelvora {

/// A text file open for reading from its start through a buffer of one block. Byte 26 ends the
/// data and is never taken.
class TextInputChannel : public Channel, public ByteSource {
  public:
    static constexpr std::size_t bufferSize = fileBlockSize;

    static std::unique_ptr<TextInputChannel> open(const std::string& path, ChannelName name);

  private:
    TextInputChannel(ChannelName name, int fd);
    /// Reads the next bytes, up to a buffer full, once the buffer is used up; the window stops
    /// before a 26.
    bool refill() override;

    std::unique_ptr<unsigned char[]> buffer_;
    /// Once the file has run out, or a 26 has been met, it stays out: nothing is read again.
    bool exhausted_ = false;
};

}  // namespace kelvora
