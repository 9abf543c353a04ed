#include "app/program.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <optional>
#include <type_traits>

#include "app/diagnostic_line.h"
#include "app/error_trap.h"
#include "app/repetition_guard.h"
#include "app/title_screen.h"
#include "console/input_line.h"
#include "core/failure.h"
#include "core/system_io.h"
#include "listing/listing_files.h"
#include "listing/listing_stage.h"
#include "listing/listing_writer.h"
#include "stages/backup_export_stage.h"
#include "stages/filter_stage.h"
#include "stages/rebuild_stage.h"
#include "stages/reorder_stage.h"
#include "stages/run_files.h"
#include "stages/sort_stage.h"
#include "stages/work_files.h"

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
      stageTimes_(std::getenv("KELVORA_STAGE_TIMES")) {
    events_.add(stageTimes_);
}

void Program::run() {
    console_.clearScreen();
    channels_.closeAll();

    RepetitionGuard guard;
    Continuation point = Continuation::TitleScreen;
    // The failure that the later ones follow from, when the run goes on at the listing writer.
    std::string cause;
    while (point != Continuation::End) {
        // A writer of its own for every pass: where it stands is where this pass's listing stands.
        ListingWriter writer(console_, channels_, progress_, events_);
        failedCommand_.clear();
        try {
            try {
                runFrom(point, writer);
                channels_.closeAll();
            } catch (const std::bad_alloc&) {
                // Memory the system refuses is a failure like any other: code 7 at the trap.
                throwFailure(ErrorCode::OutOfMemory, ENOMEM, "");
            }
            point = Continuation::End;
        } catch (const Failure& failure) {
            const Continuation next = reportFailure(console_, failure.code());
            // The listing writer runs after a failure on whatever that failure left open: what
            // fails there follows from it. What fails after a failed command in the same pass
            // follows from that.
            const bool afterFailure = point == Continuation::ListingWriter;
            const std::string follows = afterFailure ? cause : failedCommand_;
            if (!afterFailure)
                cause = followedError(failure.code());
            diagnosticLines_.push_back(diagnosticLine(failure, follows));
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

template <typename Run>
auto Program::inStage(Stage stage, long long total, Run run) {
    events_.stageBegins(stage, total);
    if constexpr (std::is_void_v<decltype(run())>) {
        run();
        events_.stageEnds();
    } else {
        auto result = run();
        events_.stageEnds();
        return result;
    }
}

void Program::runFrom(Continuation point, ListingWriter& writer) {
    switch (point) {
        case Continuation::TitleScreen:
            runTitleAndStages();
            [[fallthrough]];
        case Continuation::ListingStage: {
            const ListingFiles files = ListingFiles::resolve();
            inStage(Stage::Listing, listingLineCount(files),
                    [&] { runListingStage(console_, channels_, shell_, files, writer); });
            break;
        }
        case Continuation::ListingWriter:
            inStage(Stage::Listing, listingLineCount(ListingFiles::resolve()),
                    [&] { writer.write(); });
            break;
        case Continuation::End:
            break;
    }
}

void Program::runTitleAndStages() {
    names_ = runTitleScreen(console_);
    const RunFiles files = RunFiles::of(names_);
    const long long exported = inStage(Stage::Export, exportLineCount(files), [&] {
        return runBackupAndExport(console_, channels_, shell_, files, events_);
    });
    const FilterResult filtered = inStage(
        Stage::Filter, exported, [&] { return runFilter(console_, channels_, files, events_); });
    noteRecordsLeftInPlace(filtered.blankLine, exported);
    const long long copied = filtered.copied.count();
    const std::optional<CommandReason> sortFailure = inStage(
        Stage::Sort, copied, [&] { return runSortStage(console_, channels_, shell_, files); });
    if (sortFailure)
        noteFailedCommand(
            "sort", commandFailureLine("sort", *sortFailure, workFile::filtered, workFile::sorted));
    const EntryTally sorted = inStage(
        Stage::Reorder, copied, [&] { return runReorder(console_, channels_, files, events_); });
    entryCount_ = sorted.count();
    inStage(Stage::Rebuild, sorted.count(),
            [&] { runRebuild(console_, channels_, files, sorted, filtered.copied, events_); });
}

void Program::noteFailedCommand(std::string_view command, std::string line) {
    failedCommand_ = "the failed " + std::string(command);
    diagnosticLines_.push_back(std::move(line));
    if (diagnostics_ >= 0)
        writeAllOrGiveUp(diagnostics_, diagnosticLines_.back());
}

void Program::noteRecordsLeftInPlace(long long blankLine, long long exported) {
    // The past-end entry is blank too, and the end of every list: only one before it is news.
    const GivenAnswers& answers = console_.answers();
    const bool answeredRun = answers.has(Question::ListName) && answers.has(Question::Listing);
    if (!answeredRun || blankLine == 0 || blankLine >= exported)
        return;
    const std::string record = std::to_string(blankLine);
    noticeLines_.push_back("kelvora: records from " + record + " on are left in place: record " +
                           record + " has a blank sort text\n");
    if (diagnostics_ >= 0)
        writeAllOrGiveUp(diagnostics_, noticeLines_.back());
}

}  // namespace kelvora
