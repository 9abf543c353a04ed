#pragma once

namespace kelvora {

class ChannelTable;
class Console;
struct Progress;

/// Writes the boxed two-column listing of the listing's record channel into its text channel,
/// echoing each line, and shows the closing message. Opens nothing: it works on whatever the
/// channels hold. Every entry line written counts in `progress`, which also holds the record
/// the current line starts with.
void runListingWriter(Console& console, ChannelTable& channels, Progress& progress);

}  // namespace kelvora
