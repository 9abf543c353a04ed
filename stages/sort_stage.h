#pragma once

#include <string>

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;

/// Closes the work files and has the interpreter's sort filter order `sortdir2` into `sortdir3`.
void runSortStage(Console& console, ChannelTable& channels, CommandShell& shell,
                  const std::string& listFile);

}  // namespace kelvora
