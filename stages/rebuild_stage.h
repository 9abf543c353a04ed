#pragma once

#include <string>

namespace kelvora {

class ChannelTable;
class Console;

/// Writes the `entryCount` sorted entries of `sortdir4` back as records 1 to `entryCount` of
/// `listFile` and says where the backup went. Raises ErrorCode::InputPastEndOfFile (62) before
/// writing anything when `entryCount` is not `copiedCount`, the number of entries that went into
/// the sort: a short sort result must not overwrite records it never returned.
void runRebuild(Console& console, ChannelTable& channels, const std::string& listName,
                const std::string& listFile, long long entryCount, long long copiedCount);

}  // namespace kelvora
