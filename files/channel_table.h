#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/print_destination.h"
#include "files/list_entry.h"
#include "names/resolved_name.h"
#include "protection/copy_access.h"
#include "protection/file_identity.h"
#include "protection/list_protection.h"

namespace kelvora {

class Channel;
class ListReplacement;
class RecordChannel;

/// Open files reached by channel numbers 1 to 255: record channels (list files) and text
/// channels (work files, the listing). Every failure raises its ErrorCode. Each file it opens is
/// let through by the run's list protection, which it holds.
class ChannelTable {
  public:
    static constexpr int channelCount = 255;

    ChannelTable();
    ~ChannelTable();
    ChannelTable(const ChannelTable&) = delete;
    ChannelTable& operator=(const ChannelTable&) = delete;

    /// The run's list protection, which every open of this table consults.
    ListProtection& protection() { return protection_; }
    const ListProtection& protection() const { return protection_; }

    void openRecordFile(const ResolvedName& name, int channel);
    /// Opens `channel` as a record channel on a new, empty file that takes the place of the list
    /// file `name` once the returned replacement completes it; the list stays as it is until
    /// then, and the new file goes with the replacement.
    std::unique_ptr<ListReplacement> openReplacement(const ResolvedName& name, int channel);
    void readRecord(int channel, long long recordNumber, ListEntry& entry);
    void writeRecord(int channel, long long recordNumber, const ListEntry& entry);
    /// Record channel: the short-read flag. Text input channel: no byte left or the next is 26.
    bool endOfFile(int channel);
    /// Closes every channel, writing out buffered bytes first.
    void closeAll();
    /// Closes every channel at the program's end, writing out what can be written; a file that
    /// fails to write out is closed all the same and nothing is reported.
    void closeAllQuietly();
    /// Writes out every channel's buffered bytes, so that a command run next sees them. Stops at a
    /// channel whose write-out fails, raising its code, as closeAll() does.
    void flushAll();

    /// Opens a text output, never through a symlink and never into another user's file (a file
    /// of this user's takes its place where the folder allows it). Raises 75 with the reason,
    /// before a byte is written, when the file is the guarded list or backup or a file open on
    /// another channel under another name, has other names at all (it is written in place), or
    /// is another user's that may not be replaced. It gets no more access than the guarded list
    /// whose records it holds.
    void openOutputFile(const ResolvedName& name, int channel);
    /// The same for an output that holds the records of the file open on `recordsFrom`: it gets
    /// no more access than that file.
    void openOutputFile(const ResolvedName& name, int channel, int recordsFrom);
    /// Opens a text input. Raises 75 with the reason when this table wrote a file of that name
    /// and the name now leads to another file, or the file changed since it was closed: what is
    /// read back is what was written.
    void openInputFile(const ResolvedName& name, int channel);
    void writeFields(int channel, std::span<const char> field1, std::span<const char> field2,
                     std::span<const char> field3);
    void readFields(int channel, std::span<char> field1, std::span<char> field2,
                    std::span<char> field3);

    /// A text output channel as a print destination (52 when free, 54 when not text output).
    PrintDestination& textOutput(int channel);

  private:
    /// The open channel `channel`, or nullptr when it is free or out of range.
    Channel* find(int channel);
    /// The open channel `channel`; 52 when it is free.
    Channel& openChannel(int channel);
    /// 52 when `channel` is out of range, 55 when it is open.
    void requireFree(int channel);
    /// The record channel `channel`; 52 when it is free, 54 when it is a text channel.
    RecordChannel& recordChannel(int channel);
    void openOutput(const ResolvedName& name, int channel, const std::optional<FileAccess>& access);
    /// The identities of the files open on the channels.
    std::vector<FileIdentity> openFiles() const;
    /// Remembers how the output `closed` was left, for its reading back.
    void noteClosed(const Channel& closed);

    std::array<std::unique_ptr<Channel>, channelCount + 1> channels_;
    ListProtection protection_;
};

}  // namespace kelvora
