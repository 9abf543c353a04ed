/*
 * Announces the sort on the screen and runs it through the shell, handing any failure reason back
 * to the caller.
 */
#include "stages/sort_stage.h"

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "files/channel_table.h"
#include "shell/command_shell.h"
#include "stages/run_files.h"

namespace kelvora {

std::optional<CommandReason> runSortStage(Console& console, ChannelTable& channels,
                                          CommandShell& shell, const RunFiles& files) {
    // The filter leaves its output open; it has to be closed before the sort command reads that
    // file by name.
    channels.closeAll();
    printText(console, "", Separator::LineEnd);
    console.locate(12, 29);
    printText(console, std::string(30, ' '), Separator::LineEnd);
    console.locate(12, 27);
    printText(console, "  Sorting ", Separator::Nothing);
    printText(console, files.list.given(), Separator::Nothing);
    printText(console, " file", Separator::LineEnd);
    drawStatusFrame(console);
    return shell.sort(files.filtered, files.sorted);
}

}  // namespace kelvora
