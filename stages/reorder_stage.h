#pragma once

namespace kelvora {

class ChannelTable;
class Console;

/// Reads every sorted line of `sortdir3`, echoes it and writes it to `sortdir4` with its fields
/// back in record order (firstText, secondText, sortText). Returns the number of lines read
/// (`entryCount`). Leaves both files open.
long long runReorder(Console& console, ChannelTable& channels);

}  // namespace kelvora
