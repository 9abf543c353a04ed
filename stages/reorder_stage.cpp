/*
 * Rewrites the sorted lines from sort text first to the field order runRebuild() reads, tallying
 * them on the way. runRebuild() uses that tally twice: against the filter's, and against the
 * entries it reads back.
 */
#include "stages/reorder_stage.h"

#include "console/console.h"
#include "console/print.h"
#include "core/stage_events.h"
#include "files/channel_table.h"
#include "stages/run_files.h"
#include "stages/work_files.h"

namespace kelvora {

EntryTally runReorder(Console& console, ChannelTable& channels, const RunFiles& files,
                      StageEvents& events) {
    channels.openInputFile(files.sorted, channel::reorderInput);
    channels.openOutputFile(files.reordered, channel::reorderOutput);
    EntryTally read;
    ListEntry entry;
    const HoldingWindowLines holding(console);
    while (true) {
        channels.readFields(channel::reorderInput, entry.sortText, entry.firstText,
                            entry.secondText);
        // The hash is taken over the entry in memory, so the different field order of the two
        // files does not affect it.
        read.add(entry);
        printText(console, fieldText(entry.sortText), Separator::NextZone);
        printText(console, fieldText(entry.firstText), Separator::LineEnd);
        channels.writeFields(channel::reorderOutput, entry.firstText, entry.secondText,
                             entry.sortText);
        events.entryDone();
        if (channels.endOfFile(channel::reorderInput))
            break;
    }
    return read;
}

}  // namespace kelvora
