#include "stages/sort_stage.h"

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "files/channel_table.h"
#include "names/list_names.h"
#include "shell/command_shell.h"
#include "stages/work_files.h"

namespace kelvora {

std::optional<CommandReason> runSortStage(Console& console, ChannelTable& channels,
                                          CommandShell& shell, const ListNames& names) {
    channels.closeAll();
    printText(console, "", Separator::LineEnd);
    console.locate(12, 29);
    printText(console, std::string(30, ' '), Separator::LineEnd);
    console.locate(12, 27);
    printText(console, "  Sorting ", Separator::Nothing);
    printText(console, names.listFile, Separator::Nothing);
    printText(console, " file", Separator::LineEnd);
    drawStatusFrame(console);
    return shell.sort(workFile::filtered, workFile::sorted);
}

}  // namespace kelvora
