#include "stages/filter_stage.h"

#include <algorithm>

#include "console/console.h"
#include "files/channel_table.h"
#include "stages/work_files.h"

namespace kelvora {

EntryTally runFilter(Console& console, ChannelTable& channels) {
    channels.openInputFile(workFile::exported, channel::filterInput);
    channels.openOutputFile(workFile::filtered, channel::filterOutput);
    console.clearWindow();
    console.resetWindow();
    console.setColor(15, 0);

    EntryTally copied;
    ListEntry entry;
    while (true) {
        channels.readFields(channel::filterInput, entry.sortText, entry.firstText,
                            entry.secondText);
        const bool blank = std::all_of(entry.sortText.begin(), entry.sortText.end(),
                                       [](char c) { return c == ' '; });
        if (blank)
            break;
        channels.writeFields(channel::filterOutput, entry.sortText, entry.firstText,
                             entry.secondText);
        copied.add(entry);
        if (channels.endOfFile(channel::filterInput))
            break;
    }
    return copied;
}

}  // namespace kelvora
