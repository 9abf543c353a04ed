/*
 * Owns one file descriptor, with -1 for none, and passes it on by moving.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace kelvora {

/// An open file handle, closed with the object.
class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // The old descriptor goes to `other` and is closed when that object is destroyed, not here.
    FileHandle& operator=(FileHandle&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace kelvora
