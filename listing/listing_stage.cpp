#include "listing/listing_stage.h"

#include <optional>
#include <string>

#include "console/console.h"
#include "console/given_answers.h"
#include "files/channel_table.h"
#include "listing/listing_files.h"
#include "listing/listing_writer.h"
#include "protection/backup_check.h"
#include "shell/command_shell.h"

namespace kelvora {

void runListingStage(Console& console, ChannelTable& channels, CommandShell& shell,
                     const ListingFiles& files, ListingWriter& writer) {
    const std::optional<CommandReason> copyFailure =
        shell.copy(files.listing, files.previous, ToNul::joined);
    // The old listing goes when the new one is begun: only once it is kept.
    verifyBackup(files.listing, files.previous, copyFailure);
    // The listings hold the records of dir.lst, whatever list was sorted: neither is more open
    // than it.
    channels.protection().giveAccessOf(files.list, files.previous);
    console.setColor(15, 0);
    channels.closeAll();
    channels.openRecordFile(files.list, listingChannel::list);
    channels.openOutputFile(files.listing, listingChannel::output, listingChannel::list);

    while (true) {
        console.locate(12, 17);
        const std::string answer = askQuestion(
            console, Question::Listing, "Do you want to print A new Directory (DIR) file", true);
        if (answer == "n")
            return;
        if (answer == "y")
            break;
    }
    writer.write();
}

}  // namespace kelvora
