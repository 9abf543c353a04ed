#pragma once

namespace kelvora {

class ChannelTable;
class CommandShell;
class Console;
class StageEvents;
struct RunFiles;

/// Backs up the list file of `files` with the interpreter's copy command, then exports every
/// record of it to `sortdir` (sortText, firstText, secondText), the past-end entry included,
/// echoing each and telling `events` of it. Returns the number of lines exported. A list whose
/// backup is not in place raises, before anything is exported, what verifyBackup() raises: the
/// cause the copy command told, when it told one.
long long runBackupAndExport(Console& console, ChannelTable& channels, CommandShell& shell,
                             const RunFiles& files, StageEvents& events);

/// How many lines the export of the list file of `files` writes as the file is now: one a
/// record, and one for the past-end entry when it ends on a whole record; -1 when it cannot be
/// seen.
long long exportLineCount(const RunFiles& files);

}  // namespace kelvora
