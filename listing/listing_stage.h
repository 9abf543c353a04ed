#pragma once

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;
class ListingWriter;

/// Keeps the old listing as `dir.old`, opens `dir.lst` and a new `dir` and asks whether to write
/// a new listing. Returns after "n", or after `writer` on "y"; the program then ends.
void runListingStage(Console& console, ChannelTable& channels, CommandShell& shell,
                     ListingWriter& writer);

}  // namespace kelvora
