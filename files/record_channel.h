#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "files/channel.h"
#include "files/file_block.h"
#include "files/list_entry.h"

namespace kelvora {

/// A list file open for record access: 96-byte records, counted from 1, read ahead and written
/// behind a block at a time. A read sees the channel's own pending writes; they go out when the
/// block fills, when an access leaves the block, at flush() and at close().
class RecordChannel : public Channel {
  public:
    static constexpr long long maxRecordNumber = 44'739'243;
    static constexpr long long recordLength = sizeof(ListEntry);
    /// How many records a block holds: the fewest that fill fileBlockSize.
    static constexpr long long blockRecords =
        (static_cast<long long>(fileBlockSize) + recordLength - 1) / recordLength;

    /// Opens read-write, else write-only, else read-only; a missing file is created empty.
    static std::unique_ptr<RecordChannel> open(const std::string& path, ChannelName name);
    /// A channel on `fd`, an open regular file it takes over that is made durable afterwards: each
    /// block it writes out starts on its way to the disk at once.
    static std::unique_ptr<RecordChannel> adopt(int fd, ChannelName name);

    /// Fills `entry` from record `recordNumber`; missing bytes read as zero bytes.
    void read(long long recordNumber, ListEntry& entry);
    /// Stores `entry` as record `recordNumber`. A block that fails to go out on the way raises the
    /// code of the failing write; a full disk (61) also closes the file.
    void write(long long recordNumber, const ListEntry& entry);
    /// True when record `recordNumber` lies wholly past the end of the file, pending writes
    /// included.
    bool endsBefore(long long recordNumber);
    /// True when the most recent read obtained fewer than 96 bytes.
    bool shortRead() const { return shortRead_; }
    /// Writes out the pending records and forgets the ones read ahead: a command run next sees
    /// every record written, and what it changes is read afterwards.
    void flush() override;
    void close() override;
    SystemResult<> writePending() override;

  private:
    RecordChannel(ChannelName name, int fd, int access);
    /// The block can answer a read at `position`: it holds the whole record, or the end of the
    /// file lies in the block at or before the record's end.
    bool answersRead(off_t position) const;
    /// A write at `position` can join the block: the record fits in it and no unknown bytes lie
    /// between the ones the block holds and the record.
    bool takesWrite(off_t position) const;
    /// Fills the block from the file, starting at `position`.
    void readAhead(off_t position);
    /// Raises the code for a failed write-out; a full disk closes the file.
    [[noreturn]] void failWrite(int error);
    void forgetBlock();

    std::unique_ptr<char[]> block_;
    off_t blockStart_ = 0;          ///< the file offset of the block's first byte
    std::size_t known_ = 0;         ///< leading bytes of the block that hold the file's bytes
    bool endKnown_ = false;         ///< the file ends at blockStart_ + known_
    std::size_t pendingBegin_ = 0;  ///< the block's bytes not yet written out
    std::size_t pendingEnd_ = 0;
    bool readable_;
    bool writable_;
    bool shortRead_ = false;
    bool startsWriteBack_ = false;
};

}  // namespace kelvora
