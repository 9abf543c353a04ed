#include "stages/rebuild_stage.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/print.h"
#include "console/status_frame.h"
#include "core/failure.h"
#include "core/stage_events.h"
#include "files/channel_table.h"
#include "protection/list_replacement.h"
#include "stages/run_files.h"
#include "stages/work_files.h"

namespace kelvora {

namespace {

/// How the entries `found` in a work file differ from those `wanted`, which `whose` says where
/// they came from ("that went into the sort").
std::string entriesFault(const EntryTally& found, const EntryTally& wanted,
                         std::string_view whose) {
    const std::string count = std::to_string(wanted.count());
    if (found.count() != wanted.count())
        return "holds " + std::to_string(found.count()) +
               (found.count() == 1 ? " entry" : " entries") + ", not the " + count + " " +
               std::string(whose);
    return "holds other entries than the " + count + " " + std::string(whose);
}

}  // namespace

void runRebuild(Console& console, ChannelTable& channels, const RunFiles& files,
                const EntryTally& sorted, const EntryTally& copied, StageEvents& events) {
    channels.closeAll();
    console.clearWindow();
    console.resetWindow();
    console.setColor(15, 0);
    console.locate(12, 27);
    printText(console, std::string(24, ' '), Separator::LineEnd);
    console.locate(12, 27);
    printText(console, "Writing new ", Separator::Nothing);
    printText(console, files.list.given(), Separator::LineEnd);
    drawStatusFrame(console);
    if (sorted != copied)
        refuseWithReason(ErrorCode::InputPastEndOfFile, files.sorted.given(),
                         entriesFault(sorted, copied, "that went into the sort"));

    // The sorted records go into a new file that replaces the list only once it is complete and
    // holds the entries the reorder wrote: what is read back is checked as the sort's result is.
    const std::unique_ptr<ListReplacement> replacement =
        channels.openReplacement(files.list, channel::rebuildList);
    channels.openInputFile(files.reordered, channel::rebuildInput);
    EntryTally readBack;
    ListEntry entry;
    const HoldingWindowLines holding(console);
    for (long long n = 1; n <= sorted.count(); ++n) {
        channels.readFields(channel::rebuildInput, entry.firstText, entry.secondText,
                            entry.sortText);
        readBack.add(entry);
        channels.writeRecord(channel::rebuildList, n, entry);
        printText(console, fieldText(entry.firstText), Separator::NextZone);
        printText(console, fieldText(entry.sortText), Separator::LineEnd);
        events.entryDone();
    }
    channels.closeAll();
    if (readBack != sorted)
        refuseWithReason(ErrorCode::InputPastEndOfFile, files.reordered.given(),
                         entriesFault(readBack, sorted, "that the reorder wrote"));
    replacement->replaceList(sorted.count() * static_cast<off_t>(sizeof(ListEntry)));

    console.resetWindow();
    console.setColor(1, 7);
    console.locate(23, 9);
    printText(console, "Your ", Separator::LineEnd);
    console.locate(23, 14);
    printText(console, files.list.given(), Separator::Nothing);
    printText(console, " file has been backed up to a file named ", Separator::Nothing);
    printText(console, files.backup.given() + ".", Separator::LineEnd);
}

}  // namespace kelvora
