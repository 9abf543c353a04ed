#include "app/program.h"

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
      diagnostics_(diagnostics) {}

void Program::run() {
    console_.clearScreen();
    channels_.closeAll();

    RepetitionGuard guard;
    Continuation point = Continuation::TitleScreen;
    while (point != Continuation::End) {
        // A writer of its own for every pass: where it stands is where this pass's listing stands.
        ListingWriter writer(console_, channels_, progress_);
        try {
            runFrom(point, writer);
            channels_.closeAll();
            point = Continuation::End;
        } catch (const Failure& failure) {
            const Continuation next = reportFailure(console_, failure.code());
            diagnosticLines_.push_back(diagnosticLine(failure));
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
    runBackupAndExport(console_, channels_, shell_, names_);
    const EntryTally copied = runFilter(console_, channels_);
    runSortStage(console_, channels_, shell_, names_);
    const EntryTally sorted = runReorder(console_, channels_);
    entryCount_ = sorted.count();
    runRebuild(console_, channels_, names_, sorted, copied);
}

}  // namespace kelvora
