#include "stages/reorder_stage.h"

#include "console/console.h"
#include "console/print.h"
#include "files/channel_table.h"

namespace kelvora {

long long runReorder(Console& console, ChannelTable& channels) {
    channels.openInputFile("sortdir3", 1);
    channels.openOutputFile("sortdir4", 2);
    long long entryCount = 0;
    ListEntry entry;
    while (true) {
        ++entryCount;
        channels.readFields(1, entry.sortText, entry.firstText, entry.secondText);
        printText(console, fieldText(entry.sortText), Separator::NextZone);
        printText(console, fieldText(entry.firstText), Separator::LineEnd);
        channels.writeFields(2, entry.firstText, entry.secondText, entry.sortText);
        if (channels.endOfFile(1))
            break;
    }
    return entryCount;
}

}  // namespace kelvora
