/*
 * Reads and writes fixed-length records through one block of memory, so that neighbouring records
 * cost few system calls. The block mirrors known_ bytes of the file from blockStart_ on, and the
 * range from pendingBegin_ to pendingEnd_ within it has still to be written. Pending bytes must go
 * out before the block moves, is read afresh, or the file's size is asked. A write that fails for
 * lack of space gives up the channel.
 */
#include "files/record_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/failure.h"
#include "core/os_error.h"
#include "core/system_io.h"
#include "protection/regular_file.h"

namespace kelvora {

namespace {

// The entry is copied to and from the file byte for byte, so its layout in memory is the file
// format.
constexpr std::size_t recordBytes = sizeof(ListEntry);
constexpr std::size_t blockLength = RecordChannel::blockRecords * recordBytes;

/// A refusal of one access mode, after which the next mode is tried.
bool isRefusal(int error) {
    // These errors can depend on the access asked for; others, such as ENOENT, would not go away
    // with another mode and end the attempts.
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY ||
           error == ETXTBSY || error == EAGAIN;
}

}  // namespace

std::unique_ptr<RecordChannel> RecordChannel::open(const std::string& path, ChannelName name) {
    int access = O_RDWR;
    SystemResult<int> file = openRegularFile(path, O_RDWR | O_CREAT, name.given);
    const int firstError = file.error();
    if (isRefusal(firstError)) {
        // The fallbacks do not create. For a new file in a folder closed to the caller, the first
        // attempt gets EACCES and the next ENOENT, which ends the loop.
        for (int fallback : {O_WRONLY, O_RDONLY}) {
            access = fallback;
            file = openRegularFile(path, fallback, name.given);
            if (!isRefusal(file.error()))
                break;
        }
    }
    if (!file.ok()) {
        // A missing file whose creation was refused reports the refusal, not its absence.
        raiseOsError(FileOperation::OpenRecord, file.error() == ENOENT ? firstError : file.error(),
                     name.given);
    }
    return std::unique_ptr<RecordChannel>(new RecordChannel(std::move(name), file.value(), access));
}

// The handle must allow both reading and writing, since the channel assumes so without asking the
// system.
std::unique_ptr<RecordChannel> RecordChannel::adopt(int fd, ChannelName name) {
    std::unique_ptr<RecordChannel> channel(new RecordChannel(std::move(name), fd, O_RDWR));
    channel->startsWriteBack_ = true;
    return channel;
}

// The block starts uninitialised: bytes beyond known_ must not be read.
RecordChannel::RecordChannel(ChannelName name, int fd, int access)
    : Channel(Mode::Record, std::move(name), fd),
      block_(std::make_unique_for_overwrite<char[]>(blockLength)),
      readable_(access != O_WRONLY),
      writable_(access != O_RDONLY) {}

// Once the end of the file is known, a record past it or cut by it is answered from the block too,
// as a short read.
bool RecordChannel::answersRead(off_t position) const {
    return position >= blockStart_ &&
           (position + recordLength <= blockStart_ + static_cast<off_t>(known_) || endKnown_);
}

// A record may overwrite known bytes or follow directly on them; a gap would put unknown bytes
// into the pending range.
bool RecordChannel::takesWrite(off_t position) const {
    return position >= blockStart_ && position <= blockStart_ + static_cast<off_t>(known_) &&
           static_cast<std::size_t>(position - blockStart_) + recordBytes <= blockLength;
}

// Leaves the pending range alone, so that must be written or cleared first.
void RecordChannel::forgetBlock() {
    known_ = 0;
    endKnown_ = false;
}

void RecordChannel::readAhead(off_t position) {
    blockStart_ = position;
    forgetBlock();
    // pread may return less than asked, so only a count of 0 marks the end of the file.
    while (known_ < blockLength) {
        const ssize_t count = retryOnInterrupt([&] {
            return pread(fd(), block_.get() + known_, blockLength - known_,
                         position + static_cast<off_t>(known_));
        });
        if (count < 0) {
            forgetBlock();
            raiseOsError(FileOperation::Read, errno, givenName());
        }
        if (count == 0) {
            endKnown_ = true;
            break;
        }
        known_ += static_cast<std::size_t>(count);
    }
}

void RecordChannel::read(long long recordNumber, ListEntry& entry) {
    // A handle opened for writing only refuses every read, as pread would.
    if (!readable_)
        raiseOsError(FileOperation::Read, EBADF, givenName());
    const off_t position = (recordNumber - 1) * recordLength;
    if (!answersRead(position)) {
        if (const int error = writePending().error())
            failWrite(error);
        readAhead(position);
    }
    // With 96-byte records in a 232-byte file, record 3 starts at 192 and obtains 40 bytes; the
    // other 56 are zeroed and the read counts as short. Record 4 gives a negative number, clamped
    // to 0.
    const off_t available = blockStart_ + static_cast<off_t>(known_) - position;
    const auto obtained = static_cast<std::size_t>(std::clamp<off_t>(available, 0, recordLength));
    auto* bytes = reinterpret_cast<char*>(&entry);
    if (obtained > 0)
        std::memcpy(bytes, block_.get() + (position - blockStart_), obtained);
    std::memset(bytes + obtained, 0, recordBytes - obtained);
    shortRead_ = obtained < recordBytes;
}

bool RecordChannel::endsBefore(long long recordNumber) {
    // The size on disk lacks the pending records until they are written. With 192 bytes, record 3
    // lies past the end and record 2 does not.
    if (const int error = writePending().error())
        failWrite(error);
    struct stat status {};
    if (::fstat(fd(), &status) != 0)
        raiseOsError(FileOperation::Read, errno, givenName());
    return status.st_size <= (recordNumber - 1) * recordLength;
}

void RecordChannel::write(long long recordNumber, const ListEntry& entry) {
    // A handle opened for reading only refuses every write, as pwrite would.
    if (!writable_)
        raiseOsError(FileOperation::Write, EBADF, givenName());
    shortRead_ = false;
    const off_t position = (recordNumber - 1) * recordLength;
    if (!takesWrite(position)) {
        if (const int error = writePending().error())
            failWrite(error);
        blockStart_ = position;
        forgetBlock();
    }
    const auto at = static_cast<std::size_t>(position - blockStart_);
    std::memcpy(block_.get() + at, &entry, recordBytes);
    // An empty range has no meaningful bounds to widen, so the first record sets both.
    const bool nonePending = pendingBegin_ == pendingEnd_;
    pendingBegin_ = nonePending ? at : std::min(pendingBegin_, at);
    pendingEnd_ = nonePending ? at + recordBytes : std::max(pendingEnd_, at + recordBytes);
    known_ = std::max(known_, at + recordBytes);
    // A record that ends the block sends the range out at once, as nothing can be added behind it.
    if (pendingEnd_ == blockLength) {
        if (const int error = writePending().error())
            failWrite(error);
    }
}

// Every byte between the first and the last pending one is the file's or pending, so the range
// goes out in one piece and the file grows exactly as record-by-record writes would grow it.
SystemResult<> RecordChannel::writePending() {
    if (pendingBegin_ == pendingEnd_)
        return {};
    const std::string_view bytes(block_.get() + pendingBegin_, pendingEnd_ - pendingBegin_);
    const off_t offset = blockStart_ + static_cast<off_t>(pendingBegin_);
    // Cleared before the attempt, so a failed range is not written again by a later close. The
    // view and the offset were taken from it beforehand.
    pendingBegin_ = 0;
    pendingEnd_ = 0;
    SystemResult<> written = reserveBlock(fd(), offset, bytes.size());
    if (written.ok())
        written = writeAll(fd(), bytes, offset);
    // After a failure the block may hold bytes the file never received, so reads must go back to
    // the file.
    if (!written.ok())
        forgetBlock();
    else if (startsWriteBack_)
        startWriteBack(fd(), offset, bytes.size());
    return written;
}

void RecordChannel::failWrite(int error) {
    const ErrorCode code = osErrorCode(FileOperation::Write, error);
    // Other errors leave the channel open.
    if (code == ErrorCode::DiskFull)
        drop();
    throwFailure(code, error, givenName());
}

void RecordChannel::flush() {
    // The result is kept first, so the block is forgotten either way and the next read sees the
    // file as it then is.
    const int error = writePending().error();
    forgetBlock();
    if (error != 0)
        failWrite(error);
}

void RecordChannel::close() {
    // Unlike failWrite, closing gives up the channel on any error, so a repeated closing does not
    // meet it again.
    if (const int error = writePending().error()) {
        drop();
        raiseOsError(FileOperation::Write, error, givenName());
    }
    Channel::close();
}

}  // namespace kelvora
