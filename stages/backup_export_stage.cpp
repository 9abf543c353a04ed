#include "stages/backup_export_stage.h"

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "core/work_files.h"
#include "files/channel_table.h"
#include "files/file_name.h"
#include "shell/command_shell.h"
#include "stages/backup_check.h"
#include "stages/backup_name.h"

namespace kelvora {

void runBackupAndExport(Console& console, ChannelTable& channels, CommandShell& shell,
                        const std::string& listName, const std::string& listFile) {
    // The names go into a command line: a character the file-name check forbids (a redirection
    // mark among them) is refused before the line is built, with the code the open would raise.
    rejectForbiddenCharacters(listFile);
    rejectForbiddenCharacters(backupNameFor(listName));
    refuseIrregularBeforeCopy(listFile, backupNameFor(listName));
    shell.runCommand("copy " + listFile + " " + backupNameFor(listName) + " > nul");
    channels.closeAll();
    verifyBackup(listFile, backupNameFor(listName));
    channels.openRecordFile(listFile, channel::exportList);
    channels.guardList(listFile, backupNameFor(listName));
    channels.openOutputFile(workFile::exported, channel::exportOutput);

    console.locate(12, 27);
    printText(console, "Backing up the ", Separator::LineEnd);
    console.setColor(15, 0);
    console.locate(12, 43);
    printText(console, listFile, Separator::Nothing);
    printText(console, " file", Separator::LineEnd);
    drawStatusFrame(console);
    console.clearWindow();

    ListEntry entry;
    for (long long n = 1;; ++n) {
        channels.readRecord(channel::exportList, n, entry);
        channels.writeFields(channel::exportOutput, entry.sortText, entry.firstText,
                             entry.secondText);
        printText(console, fieldText(entry.sortText), Separator::Nothing);
        printText(console, fieldText(entry.firstText), Separator::LineEnd);
        if (channels.endOfFile(channel::exportList))
            break;
    }
    channels.closeAll();
}

}  // namespace kelvora
