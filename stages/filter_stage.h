#pragma once

#include "stages/entry_tally.h"

namespace kelvora {

class ChannelTable;
class Console;

/// Copies the lines of `sortdir` to `sortdir2` up to, not including, the first blank entry.
/// Returns the tally of the entries copied.
EntryTally runFilter(Console& console, ChannelTable& channels);

}  // namespace kelvora
