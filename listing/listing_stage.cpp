#include "listing/listing_stage.h"

#include <string>

#include "console/console.h"
#include "console/given_answers.h"
#include "files/channel_table.h"
#include "listing/listing_files.h"
#include "listing/listing_writer.h"
#include "shell/command_shell.h"

namespace kelvora {

void runListingStage(Console& console, ChannelTable& channels, CommandShell& shell,
                     ListingWriter& writer) {
    channels.narrowToList(listingFile::listing);
    shell.copy(listingFile::listing, listingFile::previous, ToNul::joined);
    console.setColor(15, 0);
    channels.closeAll();
    channels.openRecordFile(listingFile::list, listingChannel::list);
    channels.openOutputFile(listingFile::listing, listingChannel::output);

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
