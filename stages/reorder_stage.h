#pragma once

#include "stages/entry_tally.h"

namespace kelvora {

class ChannelTable;
class Console;
class StageEvents;
struct RunFiles;

/// Reads every sorted line of `sortdir3` (as `files` has it), echoes it and writes it to `sortdir4`
/// with its fields back in record order (firstText, secondText, sortText), telling `events` of
/// each. Returns the tally of the entries read (its count is `entryCount`). Leaves both files open.
EntryTally runReorder(Console& console, ChannelTable& channels, const RunFiles& files,
                      StageEvents& events);

}  // namespace kelvora
