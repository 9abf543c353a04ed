#pragma once

#include <string>

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;

/// Backs up `listFile` with the interpreter's copy command, then exports every record of it to
/// `sortdir` (sortText, firstText, secondText), the past-end entry included, echoing each.
void runBackupAndExport(Console& console, ChannelTable& channels, CommandShell& shell,
                        const std::string& listName, const std::string& listFile);

}  // namespace kelvora
