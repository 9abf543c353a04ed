#pragma once

#include <string>

namespace kelvora {

/// One open file of the channel table: its canonical name, its mode and its handle.
class Channel {
  public:
    enum class Mode { Record, TextOutput, TextInput };

    Channel(Mode mode, std::string canonicalName, int fd)
        : mode_(mode), canonicalName_(std::move(canonicalName)), fd_(fd) {}
    /// Closes the handle if it is still open, reporting nothing.
    virtual ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    Mode mode() const { return mode_; }
    const std::string& canonicalName() const { return canonicalName_; }
    /// False once a failed write has closed the file: the table then treats the channel as free.
    bool isOpen() const { return fd_ >= 0; }
    /// Writes out what is buffered and closes the handle; the channel is closed afterwards even
    /// when this raises.
    virtual void close();

  protected:
    int fd() const { return fd_; }
    /// Closes the handle without reporting anything (after a failed write).
    void drop();

  private:
    Mode mode_;
    std::string canonicalName_;
    int fd_;
};

}  // namespace kelvora
