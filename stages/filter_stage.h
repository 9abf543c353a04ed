#pragma once

#include "stages/entry_tally.h"

namespace kelvora {

class ChannelTable;
class Console;
class StageEvents;
struct RunFiles;

/// What the filter did.
struct FilterResult {
    /// The tally of the entries copied.
    EntryTally copied;
    /// The line of `sortdir` whose blank entry stopped the filter; 0 when it reached the end
    /// without one.
    long long blankLine = 0;
};

/// Copies the lines of `sortdir` to `sortdir2` (as `files` has them) up to, not including, the
/// first blank entry, telling `events` of each line read.
FilterResult runFilter(Console& console, ChannelTable& channels, const RunFiles& files,
                       StageEvents& events);

}  // namespace kelvora
