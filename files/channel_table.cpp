/*
 * Keeps the numbered slots through which list files, work files and the listing are opened, used
 * and closed. Operations on an open channel look it up first, which also frees a slot whose file a
 * failed write has closed, and test its mode before casting to the concrete channel type. Opening
 * fills the slot last, so a refusal on the way leaves the channel free. Closing a text output
 * passes its final state to the list protection, and a later open of that name for input is
 * checked against it.
 */
#include "files/channel_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/os_error.h"
#include "files/channel.h"
#include "files/field_reader.h"
#include "files/record_channel.h"
#include "files/text_input_channel.h"
#include "files/text_output_channel.h"
#include "protection/list_replacement.h"

namespace kelvora {

// Defined here because the header only declares Channel, while destroying the slots needs the
// complete type.
ChannelTable::ChannelTable() = default;
ChannelTable::~ChannelTable() = default;

namespace {

// The array has one slot more than channelCount so that a channel number indexes it directly; slot
// 0 is never used, and 0 and 256 are both out of range.
bool inRange(int channel) {
    return channel >= 1 && channel <= ChannelTable::channelCount;
}

[[noreturn]] void refuseChannelNumber(int channel, std::string_view why) {
    refuseWithReason(ErrorCode::BadFileNameOrNumber, {},
                     "channel " + std::to_string(channel) + " " + std::string(why));
}

std::string_view openedAs(Channel::Mode mode) {
    switch (mode) {
        case Channel::Mode::Record:
            return "open for records";
        case Channel::Mode::TextOutput:
            return "open for writing";
        case Channel::Mode::TextInput:
            break;
    }
    return "open for reading";
}

/// 54 for `found`, used against the way it was opened: `wanted` says how it was used.
[[noreturn]] void refuseMode(const Channel& found, std::string_view wanted) {
    // A text output used as a record file gives the reason "open for writing, not for records".
    refuseWithReason(ErrorCode::BadFileMode, found.givenName(),
                     std::string(openedAs(found.mode())) + ", not " + std::string(wanted));
}

ChannelName namesOf(const ResolvedName& name) {
    return {name.given(), name.requireChecked().canonical};
}

}  // namespace

Channel* ChannelTable::find(int channel) {
    if (!inRange(channel))
        return nullptr;
    std::unique_ptr<Channel>& slot = channels_[channel];
    // A file closed by a failed write leaves its channel free.
    if (slot && !slot->isOpen())
        slot.reset();
    return slot.get();
}

Channel& ChannelTable::openChannel(int channel) {
    Channel* found = find(channel);
    // Both cases raise the same code and differ only in the reason: a free channel 7 "is not
    // open", channel 300 "does not exist".
    if (found == nullptr)
        refuseChannelNumber(channel, inRange(channel) ? "is not open" : "does not exist");
    return *found;
}

void ChannelTable::requireFree(int channel) {
    if (!inRange(channel))
        refuseChannelNumber(channel, "does not exist");
    if (find(channel) != nullptr)
        throwFailure(ErrorCode::FileAlreadyOpen);
}

RecordChannel& ChannelTable::recordChannel(int channel) {
    Channel& found = openChannel(channel);
    if (found.mode() != Channel::Mode::Record)
        refuseMode(found, "for records");
    return static_cast<RecordChannel&>(found);
}

void ChannelTable::openRecordFile(const ResolvedName& name, int channel) {
    name.requireChecked();
    requireFree(channel);
    // The slot is assigned only after open() has returned, so an open that raises leaves the
    // channel free.
    channels_[channel] = RecordChannel::open(name.requirePath(), namesOf(name));
}

std::unique_ptr<ListReplacement> ChannelTable::openReplacement(const ResolvedName& name,
                                                               int channel) {
    name.requireChecked();
    requireFree(channel);
    std::unique_ptr<ListReplacement> replacement = protection_.replacementOf(name);
    // A channel closes the handle it holds, so it gets a duplicate and the replacement's own
    // handle outlives the channel's closing. Both refer to the same open file, and the duplicate
    // is not passed on to programs started by exec.
    const int fd = ::fcntl(replacement->handle(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        raiseOsError(FileOperation::OpenRecord, errno, name.given());
    channels_[channel] = RecordChannel::adopt(fd, namesOf(name));
    return replacement;
}

namespace {

void checkRecordNumber(long long recordNumber) {
    if (recordNumber < 1)
        throwFailure(ErrorCode::BadRecordNumber);
}

void checkRecordLimit(long long recordNumber) {
    if (recordNumber > RecordChannel::maxRecordNumber)
        throwFailure(ErrorCode::BadRecordNumber);
}

}  // namespace

void ChannelTable::readRecord(int channel, long long recordNumber, ListEntry& entry) {
    checkRecordNumber(recordNumber);
    RecordChannel& record = recordChannel(channel);
    // The record after the last one a list can hold still reads as the past-end entry when the
    // file ends before it: the largest list is read to its end like any other.
    const bool pastLargestList =
        recordNumber == RecordChannel::maxRecordNumber + 1 && record.endsBefore(recordNumber);
    // Of the numbers above the limit only maxRecordNumber + 1 can skip this check, and only when
    // the file ends before it. If the file does hold that record, or the number is higher still,
    // the read is refused.
    if (!pastLargestList)
        checkRecordLimit(recordNumber);
    record.read(recordNumber, entry);
}

void ChannelTable::writeRecord(int channel, long long recordNumber, const ListEntry& entry) {
    // The order decides which failure is reported: record 0 on a free channel raises
    // BadRecordNumber, while a number above the limit there reports the channel, which is looked
    // up in between.
    checkRecordNumber(recordNumber);
    RecordChannel& record = recordChannel(channel);
    checkRecordLimit(recordNumber);
    record.write(recordNumber, entry);
}

bool ChannelTable::endOfFile(int channel) {
    Channel& found = openChannel(channel);
    switch (found.mode()) {
        case Channel::Mode::Record:
            return static_cast<RecordChannel&>(found).shortRead();
        case Channel::Mode::TextInput:
            // peek() may refill the window from the file but takes no byte, so asking loses
            // nothing for the next read.
            return static_cast<TextInputChannel&>(found).peek() == ByteSource::endOfData;
        case Channel::Mode::TextOutput:
            break;
    }
    // Only a text output gets here; refuseMode() does not return, so no result is needed.
    refuseMode(found, "for reading");
}

// Goes in channel order and stops at the first close that raises: the channels before it and the
// failing one are free by then, the later ones stay open for another call.
void ChannelTable::closeAll() {
    for (int channel = 1; channel <= channelCount; ++channel) {
        Channel* found = find(channel);
        if (found == nullptr)
            continue;
        // The channel is free whether or not its closing raises.
        std::unique_ptr<Channel> closing = std::move(channels_[channel]);
        closing->close();
        // Skipped when close() raises, so an output that was not completely written is never noted
        // as a finished one.
        noteClosed(*closing);
    }
}

void ChannelTable::noteClosed(const Channel& closed) {
    if (closed.mode() != Channel::Mode::TextOutput)
        return;
    // Stored under the canonical name, the same key openInputFile() asks for. An output without a
    // recorded closing state is not noted.
    if (const std::optional<struct stat>& left =
            static_cast<const TextOutputChannel&>(closed).closedAs())
        protection_.noteWritten(closed.canonicalName(), *left);
}

// Unlike closeAll(), one channel's failure does not keep the later ones from being closed, and the
// protection is told nothing about the outputs.
void ChannelTable::closeAllQuietly() {
    for (std::unique_ptr<Channel>& channel : channels_) {
        if (channel) {
            channel->closeQuietly();
            channel.reset();
        }
    }
}

void ChannelTable::flushAll() {
    for (int channel = 1; channel <= channelCount; ++channel) {
        if (Channel* found = find(channel))
            found->flush();
    }
}

void ChannelTable::openOutputFile(const ResolvedName& name, int channel) {
    openOutput(name, channel, protection_.listAccess());
}

void ChannelTable::openOutputFile(const ResolvedName& name, int channel, int recordsFrom) {
    // Read from the open handle, not the name, so the access is that of the very file the records
    // come from. A free `recordsFrom` raises here, before the output is touched.
    const SystemResult<FileAccess> access = FileAccess::of(openChannel(recordsFrom).fd());
    if (!access.ok())
        raiseOsError(FileOperation::Read, access.error(), openChannel(recordsFrom).givenName());
    openOutput(name, channel, access.value());
}

void ChannelTable::openOutput(const ResolvedName& name, int channel,
                              const std::optional<FileAccess>& access) {
    const FileName& checked = name.requireChecked();
    requireFree(channel);
    // Catches the same canonical name before anything is opened. The same file under a different
    // name passes this loop and is left to admitOutput(), which gets the identities of the open
    // files.
    for (int other = 1; other <= channelCount; ++other) {
        Channel* found = find(other);
        if (found != nullptr && found->canonicalName() == checked.canonical)
            refuseWithReason(ErrorCode::FileAlreadyOpen, name.given(),
                             "already open on channel " + std::to_string(other));
    }
    // Limiting the mode at creation keeps a new file from having wider permission bits even
    // briefly: bits of 0750 give 0640, and without an access to follow the mode is 0666.
    const mode_t creationMode = 0666 & (access ? access->acl.modeBits() : 0777);
    std::unique_ptr<Channel> output =
        TextOutputChannel::open(name.requirePath(), namesOf(name), creationMode);
    // Must come before the slot is filled: openFiles() would otherwise list the output itself
    // among the files it may not be. If this raises, `output` closes the handle as it goes out of
    // scope.
    protection_.admitOutput(output->fd(), output->givenName(), openFiles(), access);
    channels_[channel] = std::move(output);
}

std::vector<FileIdentity> ChannelTable::openFiles() const {
    std::vector<FileIdentity> open;
    for (const std::unique_ptr<Channel>& channel : channels_) {
        struct stat status {};
        // A const method cannot free slots through find(), so channels closed by a failed write
        // are passed over here.
        if (channel && channel->isOpen() && ::fstat(channel->fd(), &status) == 0)
            open.push_back(FileIdentity::of(status));
    }
    return open;
}

void ChannelTable::openInputFile(const ResolvedName& name, int channel) {
    const FileName& checked = name.requireChecked();
    requireFree(channel);
    std::unique_ptr<TextInputChannel> input =
        TextInputChannel::open(name.requirePath(), namesOf(name));
    // Checked on the open handle, so the file compared is the one that will be read, even if the
    // name is changed meanwhile.
    protection_.requireAsWritten(checked.canonical, input->fd(), name.given());
    channels_[channel] = std::move(input);
}

void ChannelTable::writeFields(int channel, std::span<const char> field1,
                               std::span<const char> field2, std::span<const char> field3) {
    Channel& found = openChannel(channel);
    if (found.mode() != Channel::Mode::TextOutput)
        refuseMode(found, "for writing");
    static_cast<TextOutputChannel&>(found).writeFields(field1, field2, field3);
}

void ChannelTable::readFields(int channel, std::span<char> field1, std::span<char> field2,
                              std::span<char> field3) {
    Channel& found = openChannel(channel);
    switch (found.mode()) {
        case Channel::Mode::TextInput:
            break;
        case Channel::Mode::TextOutput:
            // A channel opened for writing has nothing to read: input past its end.
            refuseWithReason(ErrorCode::InputPastEndOfFile, found.givenName(),
                             "open for writing, not for reading");
        case Channel::Mode::Record:
            refuseMode(found, "for reading lines");
    }
    // The other two modes have raised in the switch, so the cast meets only a text input.
    auto& input = static_cast<TextInputChannel&>(found);
    readValues(input, field1, field2, field3, found.givenName());
}

PrintDestination& ChannelTable::textOutput(int channel) {
    Channel& found = openChannel(channel);
    if (found.mode() != Channel::Mode::TextOutput)
        refuseMode(found, "for writing");
    // The table still owns the channel: the reference is good only until the channel is closed and
    // its slot freed.
    return static_cast<TextOutputChannel&>(found);
}

}  // namespace kelvora
