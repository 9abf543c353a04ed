#include "listing/listing_stage.h"

#include <string>

#include "console/console.h"
#include "console/input_line.h"
#include "core/work_files.h"
#include "files/channel_table.h"
#include "files/regular_file.h"
#include "files/write_target_check.h"
#include "listing/listing_writer.h"
#include "shell/command_shell.h"

namespace kelvora {

void runListingStage(Console& console, ChannelTable& channels, CommandShell& shell,
                     Progress& progress) {
    requireRegularForCommand("dir");
    requireRegularForCommand("dir.old");
    refuseUnsafeWriteTarget("dir.old", channels.protectedFiles(), Overwrite::ByRename);
    channels.narrowToList("dir");
    shell.runCommand("copy dir dir.old >nul");
    console.setColor(15, 0);
    channels.closeAll();
    channels.openRecordFile("dir.lst", channel::listingList);
    channels.openOutputFile("dir", channel::listingOutput);

    while (true) {
        console.locate(12, 17);
        const std::string answer =
            inputLine(console, "Do you want to print A new Directory (DIR) file", true);
        if (answer == "n")
            return;
        if (answer == "y")
            break;
    }
    runListingWriter(console, channels, progress);
}

}  // namespace kelvora
