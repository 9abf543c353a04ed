#include "listing/listing_stage.h"

#include <string>

#include "console/console.h"
#include "console/input_line.h"
#include "files/channel_table.h"
#include "shell/command_shell.h"

namespace kelvora {

void runListingStage(Console& console, ChannelTable& channels, CommandShell& shell,
                     std::uint64_t& linesWritten) {
    shell.runCommand("copy dir dir.old >nul");
    console.setColor(15, 0);
    channels.closeAll();
    channels.openRecordFile("dir.lst", 1);
    channels.openOutputFile("dir", 2);

    while (true) {
        console.locate(12, 17);
        const std::string answer =
            inputLine(console, "Do you want to print A new Directory (DIR) file", true);
        if (answer == "n")
            return;
        if (answer == "y")
            break;
    }
    runListingWriter(console, channels, linesWritten);
}

}  // namespace kelvora
