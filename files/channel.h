#pragma once

#include <string>

#include "core/system_result.h"

namespace kelvora {

/// How a channel's file is named.
struct ChannelName {
    /// As the program passed it to the open: what messages show.
    std::string given;
    /// As the file-name check spells it: what "the same file" compares.
    std::string canonical;
};

/// One open file of the channel table: its names, its mode and its handle.
class Channel {
  public:
    enum class Mode { Record, TextOutput, TextInput };

    Channel(Mode mode, ChannelName name, int fd) : mode_(mode), name_(std::move(name)), fd_(fd) {}
    /// Closes the handle if it is still open, reporting nothing.
    virtual ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    Mode mode() const { return mode_; }
    const std::string& canonicalName() const { return name_.canonical; }
    const std::string& givenName() const { return name_.given; }
    /// False once a failed write has closed the file: the table then treats the channel as free.
    bool isOpen() const { return fd_ >= 0; }
    /// Writes out what is buffered and closes the handle; the channel is closed afterwards even
    /// when this raises.
    virtual void close();
    /// Writes out what is buffered, so that another program sees every byte written so far.
    virtual void flush() {}
    /// Writes out what is buffered, raising nothing: the failure, when the write fails.
    virtual SystemResult<> writePending() { return {}; }
    /// Writes out what it can and closes the handle, reporting nothing: for the program's end,
    /// when there is nowhere left to report a failure.
    void closeQuietly();
    /// The open handle, for looking at the file itself (which one it is, its mode).
    int fd() const { return fd_; }

  protected:
    /// Closes the handle without reporting anything (after a failed write).
    void drop();

  private:
    Mode mode_;
    ChannelName name_;
    int fd_;
};

}  // namespace kelvora
