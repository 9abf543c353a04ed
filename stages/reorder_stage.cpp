#include "stages/reorder_stage.h"

#include <string_view>

#include "console/console.h"
#include "console/print.h"
#include "files/channel_table.h"

long long runReorder(Console& console, ChannelTable& channels) {
    channels.openInputFile("sortdir3", 1);
    channels.openOutputFile("sortdir4", 2);
    long long entryCount = 0;
    ListEntry entry;
    while (true) {
        ++entryCount;
        channels.readFields(1, entry.sortText, entry.firstText, entry.secondText);
        printText(console, std::string_view(entry.sortText.data(), entry.sortText.size()),
                  Separator::NextZone);
        printText(console, std::string_view(entry.firstText.data(), entry.firstText.size()),
                  Separator::LineEnd);
        channels.writeFields(2, entry.firstText, entry.secondText, entry.sortText);
        if (channels.endOfFile(1))
            break;
    }
    return entryCount;
}
