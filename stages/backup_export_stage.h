#pragma once

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;
struct ListNames;

/// Backs up the list file of `names` with the interpreter's copy command, then exports every
/// record of it to `sortdir` (sortText, firstText, secondText), the past-end entry included,
/// echoing each.
void runBackupAndExport(Console& console, ChannelTable& channels, CommandShell& shell,
                        const ListNames& names);

}  // namespace kelvora
