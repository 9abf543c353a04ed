#include "stages/sort_stage.h"

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "core/work_files.h"
#include "files/channel_table.h"
#include "files/regular_file.h"
#include "files/write_target_check.h"
#include "shell/command_shell.h"

namespace kelvora {

void runSortStage(Console& console, ChannelTable& channels, CommandShell& shell,
                  const std::string& listFile) {
    channels.closeAll();
    printText(console, "", Separator::LineEnd);
    console.locate(12, 29);
    printText(console, std::string(30, ' '), Separator::LineEnd);
    console.locate(12, 27);
    printText(console, "  Sorting ", Separator::Nothing);
    printText(console, listFile, Separator::Nothing);
    printText(console, " file", Separator::LineEnd);
    drawStatusFrame(console);
    // The interpreter's redirections would wait on a FIFO for good.
    requireRegularForCommand(workFile::filtered);
    requireRegularForCommand(workFile::sorted);
    refuseUnsafeWriteTarget(workFile::sorted, channels.protectedFiles(), Overwrite::InPlace);
    shell.runCommand("sort < " + std::string(workFile::filtered) + " >" +
                     std::string(workFile::sorted));
}

}  // namespace kelvora
