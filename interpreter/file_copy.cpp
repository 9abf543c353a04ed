#include "interpreter/file_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "core/system_io.h"
#include "files/file_block.h"
#include "interpreter/command_error.h"
#include "interpreter/file_descriptor.h"

namespace kelvora {

namespace {

/// How much one call copies: large enough that calls cost nothing, small enough that the
/// write-back of one piece overlaps the copy of the next.
constexpr std::size_t pieceSize = std::size_t{8} << 20;

void copyByReadAndWrite(int from, int to, off_t written) {
    const std::unique_ptr<char[]> buffer(new char[pieceSize]);
    while (const std::size_t count =
               readSome(from, buffer.get(), pieceSize, "read error", CommandFile::Read)) {
        writeAllOrThrow(to, std::string_view(buffer.get(), count), "write error",
                        CommandFile::Written);
        startWriteBack(to, written, count);
        written += static_cast<off_t>(count);
    }
}

}  // namespace

SystemResult<std::size_t> kernelRangeCopy(int from, int to, std::size_t length) {
    const SystemResult<ssize_t> copied =
        systemCall([&] { return ::copy_file_range(from, nullptr, to, nullptr, length, 0); });
    if (!copied.ok())
        return copied.failure();
    return static_cast<std::size_t>(copied.value());
}

void copyFileBytes(int from, int to, RangeCopy rangeCopy) {
    off_t written = 0;
    while (true) {
        const SystemResult<std::size_t> copied = rangeCopy(from, to, pieceSize);
        if (!copied.ok()) {
            // Not offered for these files (EXDEV, ENOSYS, EINVAL, EOPNOTSUPP), or failed without
            // saying on which of the two: read and write go on, and say where a failure lies.
            return copyByReadAndWrite(from, to, written);
        }
        if (copied.value() == 0)
            return;
        startWriteBack(to, written, copied.value());
        written += static_cast<off_t>(copied.value());
    }
}

}  // namespace kelvora
