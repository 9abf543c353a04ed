/*
 * Passes entries on to the sort's input until one has a blank sort text, tallying those it writes.
 * runRebuild() later holds that tally against what the sort returned. Both files are still open on
 * return; runSortStage() closes them.
 */
#include "stages/filter_stage.h"

#include <algorithm>

#include "console/console.h"
#include "core/stage_events.h"
#include "files/channel_table.h"
#include "stages/run_files.h"
#include "stages/work_files.h"

namespace kelvora {

FilterResult runFilter(Console& console, ChannelTable& channels, const RunFiles& files,
                       StageEvents& events) {
    channels.openInputFile(files.exported, channel::filterInput);
    channels.openOutputFile(files.filtered, channel::filterOutput);
    console.clearWindow();
    console.resetWindow();
    console.setColor(15, 0);

    FilterResult result;
    ListEntry entry;
    for (long long line = 1;; ++line) {
        channels.readFields(channel::filterInput, entry.sortText, entry.firstText,
                            entry.secondText);
        events.entryDone();
        // Only the sort text decides: text in the other two fields does not keep an entry.
        const bool blank = std::all_of(entry.sortText.begin(), entry.sortText.end(),
                                       [](char c) { return c == ' '; });
        if (blank) {
            // Lines count from 1: a blank third line gives 3 here and a tally of 2 entries.
            result.blankLine = line;
            break;
        }
        channels.writeFields(channel::filterOutput, entry.sortText, entry.firstText,
                             entry.secondText);
        result.copied.add(entry);
        if (channels.endOfFile(channel::filterInput))
            break;
    }
    return result;
}

}  // namespace kelvora
