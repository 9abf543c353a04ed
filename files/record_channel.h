#pragma once

#include <memory>
#include <string>

#include "files/channel.h"
#include "files/list_entry.h"

namespace kelvora {

/// A list file open for record access: unbuffered 96-byte records, counted from 1.
class RecordChannel : public Channel {
  public:
    static constexpr long long maxRecordNumber = 44'739'243;

    /// Opens read-write, else write-only, else read-only; a missing file is created empty.
    static std::unique_ptr<RecordChannel> open(const std::string& path, std::string canonicalName);
    /// A channel on `fd`, an open regular file it takes over.
    static std::unique_ptr<RecordChannel> adopt(int fd, std::string canonicalName);

    /// Fills `entry` from record `recordNumber`; missing bytes read as zero bytes.
    void read(long long recordNumber, ListEntry& entry);
    /// Stores `entry` as record `recordNumber`; a short write closes the file and raises 61.
    void write(long long recordNumber, const ListEntry& entry);
    /// True when the most recent read obtained fewer than 96 bytes.
    bool shortRead() const { return shortRead_; }

  private:
    using Channel::Channel;
    bool shortRead_ = false;
};

}  // namespace kelvora
