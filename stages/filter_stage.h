#pragma once

namespace kelvora {

class ChannelTable;
class Console;

/// Copies the lines of `sortdir` to `sortdir2` up to, not including, the first blank entry.
/// Returns the number of lines copied.
long long runFilter(Console& console, ChannelTable& channels);

}  // namespace kelvora
