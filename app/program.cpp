#include "app/program.h"

#include "app/close_every_channel.h"
#include "app/error_trap.h"
#include "app/repetition_guard.h"
#include "app/title_screen.h"
#include "console/console.h"
#include "core/failure.h"
#include "files/channel_table.h"
#include "listing/listing_stage.h"
#include "shell/command_shell.h"
#include "stages/backup_export_stage.h"
#include "stages/filter_stage.h"
#include "stages/rebuild_stage.h"
#include "stages/reorder_stage.h"
#include "stages/sort_stage.h"

namespace kelvora {

Program::Program(Console& console, ChannelTable& channels, CommandShell& shell,
                 const CountingKeyboard& keys)
    : console_(console), channels_(channels), shell_(shell), keys_(keys) {
    console_.setBreakCleanup([this] { closeEveryChannel(channels_); });
    shell_.setBeforeCommand([this] { channels_.flushAll(); });
}

void Program::run() {
    console_.clearScreen();
    channels_.closeAll();

    RepetitionGuard guard;
    Continuation point = Continuation::TitleScreen;
    while (point != Continuation::End) {
        try {
            runFrom(point);
            channels_.closeAll();
            point = Continuation::End;
        } catch (const Failure& failure) {
            const Continuation next = reportFailure(console_, failure.code());
            point = guard.shouldEnd(point, next, progress()) ? Continuation::End : next;
        }
    }
    closeEveryChannel(channels_);
}

void Program::runFrom(Continuation point) {
    switch (point) {
        case Continuation::TitleScreen:
            runTitleAndStages();
            [[fallthrough]];
        case Continuation::ListingStage:
            runListingStage(console_, channels_, shell_, linesWritten_);
            break;
        case Continuation::ListingWriter:
            runListingWriter(console_, channels_, linesWritten_);
            break;
        case Continuation::End:
            break;
    }
}

void Program::runTitleAndStages() {
    listName_ = runTitleScreen(console_);
    listFile_ = listName_ + ".lst";
    runBackupAndExport(console_, channels_, shell_, listName_, listFile_);
    const long long copied = runFilter(console_, channels_);
    runSortStage(console_, channels_, shell_, listFile_);
    entryCount_ = runReorder(console_, channels_);
    runRebuild(console_, channels_, listName_, listFile_, entryCount_, copied);
}

}  // namespace kelvora
