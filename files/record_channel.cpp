#include "files/record_channel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/failure.h"
#include "files/os_error.h"
#include "files/regular_file.h"

namespace kelvora {

namespace {

constexpr long long recordLength = sizeof(ListEntry);

/// A refusal of one access mode, after which the next mode is tried.
bool isRefusal(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY ||
           error == ETXTBSY || error == EAGAIN;
}

}  // namespace

std::unique_ptr<RecordChannel> RecordChannel::open(const std::string& path,
                                                   std::string canonicalName) {
    int fd = openRegularFile(path, O_RDWR | O_CREAT);
    int firstError = errno;
    if (fd < 0 && isRefusal(firstError)) {
        for (int access : {O_WRONLY, O_RDONLY}) {
            fd = openRegularFile(path, access);
            if (fd >= 0 || !isRefusal(errno))
                break;
        }
    }
    if (fd < 0) {
        // A missing file whose creation was refused reports the refusal, not its absence.
        raiseOsError(FileOperation::OpenRecord, errno == ENOENT ? firstError : errno);
    }
    return std::unique_ptr<RecordChannel>(
        new RecordChannel(Mode::Record, std::move(canonicalName), fd));
}

std::unique_ptr<RecordChannel> RecordChannel::adopt(int fd, std::string canonicalName) {
    return std::unique_ptr<RecordChannel>(
        new RecordChannel(Mode::Record, std::move(canonicalName), fd));
}

void RecordChannel::read(long long recordNumber, ListEntry& entry) {
    auto* bytes = reinterpret_cast<char*>(&entry);
    off_t position = (recordNumber - 1) * recordLength;
    long long obtained = 0;
    while (obtained < recordLength) {
        ssize_t count = retryOnInterrupt([&] {
            return pread(fd(), bytes + obtained, recordLength - obtained, position + obtained);
        });
        if (count < 0)
            raiseOsError(FileOperation::Read, errno);
        if (count == 0)
            break;
        obtained += count;
    }
    std::memset(bytes + obtained, 0, recordLength - obtained);
    shortRead_ = obtained < recordLength;
}

void RecordChannel::write(long long recordNumber, const ListEntry& entry) {
    const auto* bytes = reinterpret_cast<const char*>(&entry);
    off_t position = (recordNumber - 1) * recordLength;
    shortRead_ = false;
    long long written = 0;
    while (written < recordLength) {
        ssize_t count = retryOnInterrupt([&] {
            return pwrite(fd(), bytes + written, recordLength - written, position + written);
        });
        if (count < 0) {
            ErrorCode code = osErrorCode(FileOperation::Write, errno);
            if (code == ErrorCode::DiskFull)
                drop();
            throwFailure(code);
        }
        if (count == 0)
            break;
        written += count;
    }
    if (written < recordLength) {
        drop();
        throwFailure(ErrorCode::DiskFull);
    }
}

}  // namespace kelvora
