/*
 * Measures a list file by its size on disk and refuses one that reaches past the last record
 * number a channel can address.
 */
#include "files/list_size_limit.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/failure.h"
#include "files/record_channel.h"

namespace kelvora {

bool beyondRecordLimit(long long size) {
    // A file that ends exactly with the last permitted record passes; one byte more is beyond.
    return size > RecordChannel::maxRecordNumber * RecordChannel::recordLength;
}

std::optional<long long> listFileSize(const ResolvedName& listFile) {
    const std::optional<std::string> path = listFile.diskPath();
    struct stat status {};
    // The path is tested first, since there is nothing to pass to stat without it.
    if (!path || ::stat(path->c_str(), &status) != 0)
        return std::nullopt;
    return status.st_size;
}

void refuseListBeyondRecordLimit(const ResolvedName& listFile) {
    const std::optional<long long> found = listFileSize(listFile);
    // An unknown size is no refusal here.
    if (!found)
        return;
    // Rounding up turns one byte past the limit into one record more than the maximum, so the
    // reported count exceeds it.
    const long long size = *found;
    if (!beyondRecordLimit(size))
        return;
    // A partial record at the end counts: it too would be read past the limit.
    const long long records =
        (size + RecordChannel::recordLength - 1) / RecordChannel::recordLength;
    refuseWithReason(ErrorCode::BadRecordNumber, listFile.given(),
                     "holds " + std::to_string(records) + " records, more than the " +
                         std::to_string(RecordChannel::maxRecordNumber) + " a list file can have");
}

}  // namespace kelvora
