/*
 * Gets the list's backup in place, then turns its fixed-size records into lines of fields for the
 * filter stage to read. The outcome of the copy goes to verifyBackup(), which can stop the stage
 * before the output file is opened. The loop then writes, echoes and reports one entry a turn.
 */
#include "stages/backup_export_stage.h"

#include <optional>

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "core/stage_events.h"
#include "files/channel_table.h"
#include "files/list_size_limit.h"
#include "protection/backup_check.h"
#include "shell/command_shell.h"
#include "stages/run_files.h"
#include "stages/work_files.h"

namespace kelvora {

long long exportLineCount(const RunFiles& files) {
    const std::optional<long long> size = listFileSize(files.list);
    // Whole records plus one: with 96-byte entries, 960 bytes give 11, and so do 1000, where the
    // partial record takes the last line. An empty file gives 1.
    return size ? *size / static_cast<long long>(sizeof(ListEntry)) + 1 : -1;
}

long long runBackupAndExport(Console& console, ChannelTable& channels, CommandShell& shell,
                             const RunFiles& files, StageEvents& events) {
    refuseListBeyondRecordLimit(files.list);
    const std::optional<CommandReason> copyFailure =
        shell.copy(files.list, files.backup, ToNul::spaced);
    channels.closeAll();
    verifyBackup(files.list, files.backup, copyFailure);
    channels.openRecordFile(files.list, channel::exportList);
    channels.protection().guardList(files.list, files.backup);
    channels.openOutputFile(files.exported, channel::exportOutput);

    console.locate(12, 27);
    printText(console, "Backing up the ", Separator::LineEnd);
    console.setColor(15, 0);
    console.locate(12, 43);
    printText(console, files.list.given(), Separator::Nothing);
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
        // The end is tested after the write, so the body runs at least once, and the break skips
        // ++n, leaving n equal to the lines written.
        if (channels.endOfFile(channel::exportList))
            break;
    }
    // The filter stage opens channel 2, the output here, as its input.
    channels.closeAll();
    return n;
}

}  // namespace kelvora
