#pragma once

#include <cstdint>

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;

/// Keeps the old listing as `dir.old`, opens `dir.lst` (channel 1) and a new `dir` (channel 2) and
/// asks whether to write a new listing. Returns after "n", or after the listing writer on "y";
/// the program then ends.
void runListingStage(Console& console, ChannelTable& channels, CommandShell& shell,
                     std::uint64_t& linesWritten);

/// Writes the boxed two-column listing of channel 1's records into channel 2, echoing each line,
/// and shows the closing message. Opens nothing: it works on whatever the channels hold.
/// `linesWritten` grows by one for every entry line written.
void runListingWriter(Console& console, ChannelTable& channels, std::uint64_t& linesWritten);

}  // namespace kelvora
