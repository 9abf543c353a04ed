#include "app/program.h"

#include <cstdlib>
#include <optional>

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

namespace {

/// `next` would ask again a question that an answer given before the run has answered: a run
/// without keys cannot be asked twice, so it ends there instead.
bool asksGivenAnswerAgain(const GivenAnswers& answers, Continuation next) {
    switch (next) {
        case Continuation::TitleScreen:
            return answers.used(Question::ListName);
        case Continuation::ListingStage:
            return answers.used(Question::Listing);
        case Continuation::ListingWriter:
        case Continuation::End:
            break;
    }
    return false;
}

}  // namespace

Program::Program(Display& display, Keyboard& keyboard, std::vector<std::string> environment,
                 int diagnostics)
    : keys_(keyboard, progress_),
      console_(display, keys_),
      shell_(console_, channels_, std::move(environment)),
      diagnostics_(diagnostics),
      stageTimes_(std::getenv("KELVORA_STAGE_TIMES")) {}

void Program::run() {
    console_.clearScreen();
    channels_.closeAll();

    RepetitionGuard guard;
    Continuation point = Continuation::TitleScreen;
    // The failure that the later ones follow from, when the run goes on at the listing writer.
    std::optional<ErrorCode> cause;
    while (point != Continuation::End) {
        // A writer of its own for every pass: where it stands is where this pass's listing stands.
        ListingWriter writer(console_, channels_, progress_);
        try {
            runFrom(point, writer);
            channels_.closeAll();
            point = Continuation::End;
        } catch (const Failure& failure) {
            const Continuation next = reportFailure(console_, failure.code());
            // The listing writer runs after a failure on whatever that failure left open: what
            // fails there follows from it.
            const bool follows = point == Continuation::ListingWriter;
            if (!follows)
                cause = failure.code();
            diagnosticLines_.push_back(
                diagnosticLine(failure, follows ? cause : std::optional<ErrorCode>()));
            if (diagnostics_ >= 0)
                writeAllOrGiveUp(diagnostics_, diagnosticLines_.back());
            const bool ends =
                guard.shouldEnd(point, next, failure.code(), progress_, writer.lineRecord()) ||
                asksGivenAnswerAgain(console_.answers(), next);
            point = ends ? Continuation::End : next;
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

void Program::runFrom(Continuation point, ListingWriter& writer) {
    switch (point) {
        case Continuation::TitleScreen:
            runTitleAndStages();
            [[fallthrough]];
        case Continuation::ListingStage:
            runListingStage(console_, channels_, shell_, writer);
            stageTimes_.mark("listing");
            break;
        case Continuation::ListingWriter:
            writer.write();
            break;
        case Continuation::End:
            break;
    }
}

void Program::runTitleAndStages() {
    names_ = runTitleScreen(console_);
    stageTimes_.start();
    runBackupAndExport(console_, channels_, shell_, names_);
    stageTimes_.mark("export");
    const EntryTally copied = runFilter(console_, channels_);
    stageTimes_.mark("filter");
    runSortStage(console_, channels_, shell_, names_);
    stageTimes_.mark("sort");
    const EntryTally sorted = runReorder(console_, channels_);
    entryCount_ = sorted.count();
    stageTimes_.mark("reorder");
    runRebuild(console_, channels_, names_, sorted, copied);
    stageTimes_.mark("rebuild");
}

}  // namespace kelvora
