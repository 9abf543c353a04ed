#include "stages/filter_stage.h"

#include <algorithm>

#include "console/console.h"
#include "files/channel_table.h"

namespace kelvora {

long long runFilter(Console& console, ChannelTable& channels) {
    channels.openInputFile("sortdir", 2);
    channels.openOutputFile("sortdir2", 4);
    console.clearWindow();
    console.resetWindow();
    console.setColor(15, 0);

    long long copied = 0;
    ListEntry entry;
    while (true) {
        channels.readFields(2, entry.sortText, entry.firstText, entry.secondText);
        const bool blank = std::all_of(entry.sortText.begin(), entry.sortText.end(),
                                       [](char c) { return c == ' '; });
        if (blank)
            break;
        channels.writeFields(4, entry.sortText, entry.firstText, entry.secondText);
        ++copied;
        if (channels.endOfFile(2))
            break;
    }
    return copied;
}

}  // namespace kelvora
