#include "protection/backup_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/file_handle.h"
#include "core/os_error.h"
#include "core/system_io.h"
#include "protection/file_identity.h"
#include "protection/own_file.h"
#include "protection/regular_file.h"

namespace kelvora {

namespace {

/// Reads exactly `count` bytes at `offset`; false on a read error or a short file.
bool readExactly(int fd, char* bytes, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t got = retryOnInterrupt([&] { return ::pread(fd, bytes, count, offset); });
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

/// The two open files hold the same `size` bytes, compared a block at a time.
bool sameBytes(int first, int second, off_t size) {
    constexpr std::size_t block = std::size_t{1} << 16;
    std::vector<char> bufferA(block);
    std::vector<char> bufferB(block);
    for (off_t done = 0; done < size;) {
        const std::size_t piece = static_cast<std::size_t>(std::min<off_t>(size - done, block));
        if (!readExactly(first, bufferA.data(), piece, done) ||
            !readExactly(second, bufferB.data(), piece, done) ||
            !std::equal(bufferA.begin(), bufferA.begin() + static_cast<std::ptrdiff_t>(piece),
                        bufferB.begin()))
            return false;
        done += static_cast<off_t>(piece);
    }
    return true;
}

/// Raises what made the copy of `listName` to `backupName` fail, `why`, on the file it names.
[[noreturn]] void raiseCopyFailure(const CommandReason& why, const std::string& listName,
                                   const std::string& backupName) {
    const std::string& file = why.file == CommandFile::Read ? listName : backupName;
    if (why.osError != 0)
        throwFailure(copyFailureCode(why.osError), why.osError, file);
    refuseWithReason(ErrorCode::PathFileAccessError, file, why.words);
}

/// openVerifiedBackup(); a backup missing or not the same raises `copyFailure` when there is one
/// (see verifyBackup).
FileHandle checkedBackup(int list, const std::string& listName, const ListBackup& backup,
                         const std::optional<CommandReason>& copyFailure) {
    struct stat listStatus {};
    if (::fstat(list, &listStatus) != 0)
        throwFailure(ErrorCode::PathFileAccessError, errno, listName);
    const SystemResult<int> file = openRegularFile(backup.path, O_RDONLY, backup.givenName);
    FileHandle opened(file.valueOr(-1));
    struct stat backupStatus {};
    if (!opened.valid() || ::fstat(opened.get(), &backupStatus) != 0) {
        const int error = opened.valid() ? errno : file.error();
        if (copyFailure)
            raiseCopyFailure(*copyFailure, listName, backup.givenName);
        throwFailure(ErrorCode::PathFileAccessError, error, backup.givenName);
    }
    // The list itself, reached through a second name, is no backup.
    if (FileIdentity::of(backupStatus) == FileIdentity::of(listStatus))
        refuseWithReason(ErrorCode::PathFileAccessError, backup.givenName,
                         "is the list itself under another name");
    // Another user's file is no copy this run made, and its owner could take it away.
    if (backupStatus.st_uid != ::geteuid())
        refuseWithReason(
            ErrorCode::PathFileAccessError, backup.givenName,
            "belongs to " + ownerWords(backupStatus.st_uid) + ", not to this run's user");
    if (backupStatus.st_size != listStatus.st_size ||
        !sameBytes(list, opened.get(), listStatus.st_size)) {
        if (copyFailure)
            raiseCopyFailure(*copyFailure, listName, backup.givenName);
        refuseWithReason(ErrorCode::PathFileAccessError, backup.givenName,
                         "does not hold the same bytes as " + listName);
    }
    return opened;
}

}  // namespace

FileHandle openVerifiedBackup(int list, const std::string& listName, const ListBackup& backup) {
    return checkedBackup(list, listName, backup, std::nullopt);
}

void verifyBackup(const ResolvedName& listFile, const ResolvedName& backup,
                  const std::optional<CommandReason>& copyFailure) {
    const std::optional<std::string> listPath = listFile.diskPath();
    if (!listPath)
        return;
    const std::string& listName = listFile.given();
    const SystemResult<int> file = openRegularFile(*listPath, O_RDONLY, listName);
    if (file.error() == ENOENT)
        return;
    if (!file.ok())
        throwFailure(ErrorCode::PathFileAccessError, file.error(), listName);
    const FileHandle list(file.value());
    struct stat listStatus {};
    if (::fstat(list.get(), &listStatus) != 0)
        throwFailure(ErrorCode::PathFileAccessError, errno, listName);
    if (listStatus.st_size == 0)
        return;
    // The backup is the file the interpreter's copy command wrote, named by its rules.
    const std::optional<std::string> backupPath = backup.readBy(NameReading::Command).diskPath();
    if (!backupPath && copyFailure)
        raiseCopyFailure(*copyFailure, listName, backup.given());
    if (!backupPath)
        refuseWithReason(ErrorCode::PathFileAccessError, backup.given(),
                         "cannot be found on the disk");
    checkedBackup(list.get(), listName, {*backupPath, backup.given()}, copyFailure);
}

ErrorCode copyFailureCode(int osError) {
    // The interpreter ran out of memory: out of memory anywhere is 7, which goes on where 75 does.
    if (osError == ENOMEM)
        return ErrorCode::OutOfMemory;
    const ErrorCode code = osErrorCode(FileOperation::Write, osError);
    // The trap sends a drive that is not ready back to the listing question; a failed backup goes
    // on where 75 goes on.
    return code == ErrorCode::DiskNotReady ? ErrorCode::PathFileAccessError : code;
}

}  // namespace kelvora
