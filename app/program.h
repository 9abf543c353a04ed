#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/continuation.h"
#include "app/counting_keyboard.h"
#include "app/stage_event_list.h"
#include "app/stage_times.h"
#include "console/console.h"
#include "core/progress.h"
#include "files/channel_table.h"
#include "names/list_names.h"
#include "shell/command_shell.h"

namespace kelvora {

class Display;
class Keyboard;
class ListingWriter;

/// The driver: the start sequence, the title screen and the stages in their fixed order, the error
/// trap's continuation loop and the program end. Owns the console, the channel table, the command
/// shell, the run's progress, its list names and `entryCount`.
class Program {
  public:
    /// Shows the run on `display`, reads keys from `keyboard` and runs commands with `environment`
    /// (its COMSPEC names the interpreter). Each failure the trap shows is also written as a
    /// diagnosticLine() to `diagnostics`, unless it is -1. Every command finds the open files
    /// written out.
    Program(Display& display, Keyboard& keyboard, std::vector<std::string> environment,
            int diagnostics = -1);

    /// From now on `watcher` hears of every stage of the run and each entry handled.
    void watchStages(StageEvents& watcher) { events_.add(watcher); }

    /// Runs to the program end: every file closed, the screen left as it is. Memory the system
    /// refuses during the run is ErrorCode::OutOfMemory (7) at the trap, as any failure.
    void run();

    Console& console() { return console_; }
    ChannelTable& channels() { return channels_; }
    CommandShell& shell() { return shell_; }
    const Progress& progress() const { return progress_; }
    /// The break keys ended the run.
    bool endedByBreak() const { return endedByBreak_; }
    /// The diagnosticLine() of every failure the trap showed, in order, and before the first that
    /// follows a failed command the commandFailureLine() of that command.
    const std::vector<std::string>& diagnostics() const { return diagnosticLines_; }
    /// What a run answered from its options has to say besides its failures, line by line: the
    /// records a blank sort text left in place. Also written to `diagnostics` as they come.
    const std::vector<std::string>& notices() const { return noticeLines_; }

    const ListNames& names() const { return names_; }
    long long entryCount() const { return entryCount_; }

  private:
    void runFrom(Continuation point, ListingWriter& writer);
    void runTitleAndStages();
    /// Runs `stage`, which is to handle `total` entries, with `run`, telling the watchers; returns
    /// what `run` returns.
    template <typename Run>
    auto inStage(Stage stage, long long total, Run run);
    /// After the filter stopped at the blank entry of `sortdir` line `blankLine`, of `exported`:
    /// a run without keys is told which records stay where they are.
    void noteRecordsLeftInPlace(long long blankLine, long long exported);
    /// The command `command` ("sort") failed, as `line` (a commandFailureLine()) says: the line
    /// joins the diagnostics, and the failures of this pass are marked as following it.
    void noteFailedCommand(std::string_view command, std::string line);
    /// After the break keys: closes every file and lets the user read the screen.
    void endOnBreak();

    Progress progress_;
    CountingKeyboard keys_;
    Console console_;
    ChannelTable channels_;
    CommandShell shell_;
    ListNames names_;
    long long entryCount_ = 0;
    bool endedByBreak_ = false;
    int diagnostics_;
    std::vector<std::string> diagnosticLines_;
    std::vector<std::string> noticeLines_;
    /// What the failures of this pass follow from, a command that failed in it ("the failed
    /// sort"); empty when none did.
    std::string failedCommand_;
    /// Each stage's time, appended to the file KELVORA_STAGE_TIMES names, when it is set.
    StageTimes stageTimes_;
    /// Everyone who hears of the stages: the stage times and the watchers.
    StageEventList events_;
};

}  // namespace kelvora
