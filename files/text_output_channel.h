#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/print_destination.h"
#include "files/channel.h"
#include "files/file_block.h"

namespace kelvora {

/// A text file open for writing through a buffer of one block, written out when it is full, at
/// flush() and at close(). Its old contents are cut away at the first write-out, at the latest on
/// closing. As a print destination its width is unlimited.
class TextOutputChannel : public Channel, public PrintDestination {
  public:
    static constexpr std::size_t bufferSize = fileBlockSize;

    static std::unique_ptr<TextOutputChannel> open(const std::string& path, ChannelName name,
                                                   mode_t creationMode = 0666);

    /// One work-file line of the three fields.
    void writeFields(std::span<const char> field1, std::span<const char> field2,
                     std::span<const char> field3);
    void close() override;
    /// The file as close() left it, every byte written: nothing before it was closed, or when
    /// it could not be looked at.
    const std::optional<struct stat>& closedAs() const { return closedAs_; }
    /// Writes out the buffered bytes, if any; with none, the old contents stay until closing.
    void flush() override;
    SystemResult<> writePending() override;

    int position() const override { return position_; }
    int width() const override { return 0; }
    void writeBytes(std::string_view bytes) override;
    void writeLineEnd() override;

  private:
    TextOutputChannel(ChannelName name, int fd);
    /// Puts `count` bytes into the buffer through `copy(to, from, count)`, in as few pieces as
    /// the buffer allows, writing it out whenever it is full.
    template <typename Copy>
    void put(const char* bytes, std::size_t count, Copy copy);
    /// Moves the position over bytes just written.
    void advancePosition(std::string_view bytes);
    /// Writes the buffer to the file; a short write closes the file and raises 61.
    void writeOut();

    std::unique_ptr<char[]> buffer_;
    std::size_t fill_ = 0;
    bool truncated_ = false;
    int position_ = 0;
    std::optional<struct stat> closedAs_;
};

}  // namespace kelvora
