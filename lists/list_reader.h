#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "files/list_entry.h"

namespace kelvora {

/// The records of an open list file from its start, read a large block at a time.
class ListReader {
  public:
    /// Reads the file `fd`, named `givenName` in the messages of its failures.
    ListReader(int fd, std::string givenName);

    /// Fills `entry` with the next record and returns true; false after the last. A partial
    /// record at the end comes as the main program reads it, its missing bytes as zero bytes.
    /// A failing read raises its code.
    bool next(ListEntry& entry);
    /// The bytes the file held of the record next() gave last: 96, or fewer for a partial one.
    std::size_t heldBytes() const { return held_; }

  private:
    int fd_;
    std::string givenName_;
    std::unique_ptr<char[]> block_;
    std::size_t filled_ = 0;
    std::size_t used_ = 0;
    bool ended_ = false;
    std::size_t held_ = 0;
};

}  // namespace kelvora
