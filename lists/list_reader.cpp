#include "lists/list_reader.h"

#include <algorithm>
#include <cstring>

#include "core/os_error.h"
#include "core/system_io.h"
#include "files/file_block.h"

namespace kelvora {

namespace {

constexpr std::size_t recordBytes = sizeof(ListEntry);
/// Whole records, so that a record lies in one block unless it is the file's last.
constexpr std::size_t blockBytes = fileBlockSize / recordBytes * recordBytes;

}  // namespace

ListReader::ListReader(int fd, std::string givenName)
    : fd_(fd), givenName_(std::move(givenName)), block_(new char[blockBytes]) {}

bool ListReader::next(ListEntry& entry) {
    // Fill the block until it holds a whole record or the file has ended.
    while (!ended_ && filled_ - used_ < recordBytes) {
        if (used_ > 0) {
            std::memmove(block_.get(), block_.get() + used_, filled_ - used_);
            filled_ -= used_;
            used_ = 0;
        }
        const SystemResult<std::size_t> got =
            readRetrying(fd_, block_.get() + filled_, blockBytes - filled_);
        if (!got.ok())
            raiseOsError(FileOperation::Read, got.error(), givenName_);
        if (got.value() == 0)
            ended_ = true;
        filled_ += got.value();
    }
    held_ = std::min(recordBytes, filled_ - used_);
    if (held_ == 0)
        return false;
    auto* bytes = reinterpret_cast<char*>(&entry);
    std::memcpy(bytes, block_.get() + used_, held_);
    std::memset(bytes + held_, 0, recordBytes - held_);
    used_ += held_;
    return true;
}

}  // namespace kelvora
