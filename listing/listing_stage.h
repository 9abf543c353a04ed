#pragma once

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;
class ListingWriter;
struct ListingFiles;

/// Keeps the old listing as `dir.old`, opens `dir.lst` and a new `dir` (as `files` has them) and
/// asks whether to write
/// a new listing. Returns after "n", or after `writer` on "y"; the program then ends. Raises
/// what verifyBackup() raises, leaving `dir` as it is, when `dir.old` did not become a copy of
/// it: the cause the copy command told, or ErrorCode::PathFileAccessError (75) with the reason.
/// Both listings get no more access than `dir.lst`.
void runListingStage(Console& console, ChannelTable& channels, CommandShell& shell,
                     const ListingFiles& files, ListingWriter& writer);

}  // namespace kelvora
