#include "app/program.h"

#include <cstdlib>

#include "app/diagnostic_line.h"
#include "app/error_trap.h"
#include "app/repetition_guard.h"
#include "app/title_screen.h"
#include "console/input_line.h"
#include "core/failure.h"
#include "core/write_all.h"
#include "listing/listing_stage.h"
#include "listing/listing_writer.h"
#include "stages/backup_export_stage.h"
#include "stages/filter_stage.h"
#include "stages/rebuild_stage.h"
#include "stages/reorder_stage.h"
#include "stages/sort_stage.h"

namespace kelvora {

Program::Program(Display& display, Keyboard& keyboard, std::vector<std::string> environment,
                 int diagnostics)
    : keys_(keyboard, progress_),
      console_(display, keys_),
      shell_(console_, std::move(environment)),
      diagnostics_(diagnostics),
      stageTimes_(std::getenv("KELVORA_STAGE_TIMES")) {
    shell_.setBeforeCommand([this] { channels_.flushAll(); });
}

void Program::run() {
    console_.clearScreen();
    channels_.closeAll();

    RepetitionGuard guard;
    Continuation point = Continuation::TitleScreen;
    while (point != Continuation::End) {
        progress_.listingRecord = 0;
        try {
            runFrom(point);
            channels_.closeAll();
            point = Continuation::End;
        } catch (const Failure& failure) {
            const Continuation next = reportFailure(console_, failure.code());
            if (diagnostics_ >= 0)
                writeAllOrGiveUp(diagnostics_, diagnosticLine(failure));
            point =
                guard.shouldEnd(point, next, failure.code(), progress_) ? Continuation::End : next;
        } catch (const BreakKeys&) {
            endOnBreak();
            point = Continuation::End;
        }
    }
    channels_.closeAllQuietly();
}

void Program::endOnBreak() {
    endedByBreak_ = true;
    channels_.closeAllQuietly();
    waitAfterBreak(console_);
}

void Program::runFrom(Continuation point) {
    switch (point) {
        case Continuation::TitleScreen:
            runTitleAndStages();
            [[fallthrough]];
        case Continuation::ListingStage:
            runListingStage(console_, channels_, shell_, progress_);
            stageTimes_.mark("listing");
            break;
        case Continuation::ListingWriter:
            runListingWriter(console_, channels_, progress_);
            break;
        case Continuation::End:
            break;
    }
}

void Program::runTitleAndStages() {
    listName_ = runTitleScreen(console_);
    listFile_ = listName_ + ".lst";
    stageTimes_.start();
    runBackupAndExport(console_, channels_, shell_, listName_, listFile_);
    stageTimes_.mark("export");
    const EntryTally copied = runFilter(console_, channels_);
    stageTimes_.mark("filter");
    runSortStage(console_, channels_, shell_, listFile_);
    stageTimes_.mark("sort");
    const EntryTally sorted = runReorder(console_, channels_);
    entryCount_ = sorted.count();
    stageTimes_.mark("reorder");
    runRebuild(console_, channels_, listName_, listFile_, sorted, copied);
    stageTimes_.mark("rebuild");
}

}  // namespace kelvora
