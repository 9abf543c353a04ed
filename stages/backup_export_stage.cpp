#include "stages/backup_export_stage.h"

#include <optional>

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "core/stage_events.h"
#include "files/channel_table.h"
#include "files/list_size_limit.h"
#include "names/list_names.h"
#include "protection/backup_check.h"
#include "shell/command_shell.h"
#include "stages/work_files.h"

namespace kelvora {

long long exportLineCount(const ListNames& names) {
    const std::optional<long long> size = listFileSize(names.listFile);
    return size ? *size / static_cast<long long>(sizeof(ListEntry)) + 1 : -1;
}

long long runBackupAndExport(Console& console, ChannelTable& channels, CommandShell& shell,
                             const ListNames& names, StageEvents& events) {
    refuseListBeyondRecordLimit(names.listFile);
    const std::optional<CommandReason> copyFailure =
        shell.copy(names.listFile, names.backup, ToNul::spaced);
    channels.closeAll();
    verifyBackup(names.listFile, names.backup, copyFailure);
    channels.openRecordFile(names.listFile, channel::exportList);
    channels.guardList(names.listFile, names.backup);
    channels.openOutputFile(workFile::exported, channel::exportOutput);

    console.locate(12, 27);
    printText(console, "Backing up the ", Separator::LineEnd);
    console.setColor(15, 0);
    console.locate(12, 43);
    printText(console, names.listFile, Separator::Nothing);
    printText(console, " file", Separator::LineEnd);
    drawStatusFrame(console);
    console.clearWindow();

    ListEntry entry;
    const HoldingWindowLines holding(console);
    long long n = 1;
    for (;; ++n) {
        channels.readRecord(channel::exportList, n, entry);
        channels.writeFields(channel::exportOutput, entry.sortText, entry.firstText,
                             entry.secondText);
        printText(console, fieldText(entry.sortText), Separator::Nothing);
        printText(console, fieldText(entry.firstText), Separator::LineEnd);
        events.entryDone();
        if (channels.endOfFile(channel::exportList))
            break;
    }
    channels.closeAll();
    return n;
}

}  // namespace kelvora
