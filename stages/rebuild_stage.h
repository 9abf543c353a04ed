#pragma once

#include "stages/entry_tally.h"

namespace kelvora {

class ChannelTable;
class Console;
class StageEvents;
struct RunFiles;

/// Writes the sorted entries of `sortdir4`, as many as `sorted` counts (`entryCount`), as records
/// 1 to `entryCount` of a new file followed by the rest of the list file of `files`, puts it in
/// the list's place (see ListReplacement) and says where the backup went; a failure on the way
/// leaves the list as it was, or in its backup. Raises ErrorCode::InputPastEndOfFile (62) before
/// writing anything when `sorted`, the tally of the entries the sort returned (and the reorder
/// wrote), is not `copied`, the tally of those that went into it, and before the list changes
/// when the entries read back from `sortdir4` are not those `sorted` counts: a result that lost,
/// repeated or replaced entries must not overwrite the list. Tells `events` of each record
/// written.
void runRebuild(Console& console, ChannelTable& channels, const RunFiles& files,
                const EntryTally& sorted, const EntryTally& copied, StageEvents& events);

}  // namespace kelvora
