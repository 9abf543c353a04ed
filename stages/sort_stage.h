#pragma once

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;
struct ListNames;

/// Closes the work files and has the interpreter's sort filter order `sortdir2` into `sortdir3`,
/// naming the list file of `names` on the screen.
void runSortStage(Console& console, ChannelTable& channels, CommandShell& shell,
                  const ListNames& names);

}  // namespace kelvora
