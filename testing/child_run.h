#pragma once

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "core/system_io.h"
#include "testing/child_process.h"
#include "testing/run_support.h"

namespace kelvora {

/// What a run of the program in a child process showed.
struct ChildRun {
    /// `setUp` refused (a mount the system does not allow, say): nothing ran.
    bool refused = false;
    /// The run ended by itself within its time.
    bool ended = false;
    /// Row 23 of its screen, columns 1 to 80.
    std::string row23;
    /// What `report` said in the child after the run.
    std::string report;
};

/// Bounds for a run in a child: SIGALRM ends it after `seconds`, and its files may grow to
/// `fileLimit` bytes at most, so that a run that would block or write without end stops.
struct ChildBounds {
    unsigned seconds = 60;
    rlim_t fileLimit = rlim_t{1} << 28;
};

/// Runs the program headless on `keys` in a child process, after `setUp` returned true there
/// (its mounts, user and limits never reach the test), with the interpreter `comspec`; then
/// `report`, whose answer comes back with the row. Whatever of the child's process group is
/// left when it has ended is killed.
inline ChildRun runProgramInChild(std::string_view keys, const std::function<bool()>& setUp = {},
                                  ChildBounds bounds = {},
                                  const std::function<std::string()>& report = {},
                                  const std::string& comspec = interpreterProgramPath()) {
    constexpr int setUpRefused = 3;
    const ChildEnd end = runInChild(
        [&](int channel) {
            if (setUp && !setUp())
                return setUpRefused;
            applyChildLimits({.fileSize = bounds.fileLimit, .alarmSeconds = bounds.seconds});
            std::string row;
            {
                ProgramRun run(comspec);
                run.run(keys);
                row = rowText(run.screen(), 23, 1, 80);
            }
            if (report)
                row += report();
            return writeAll(channel, row).ok() ? 0 : 1;
        },
        {}, std::chrono::seconds(bounds.seconds + 30));
    ChildRun result;
    result.row23 = end.report.substr(0, 80);
    result.report = end.report.substr(result.row23.size());
    result.refused = end.status == setUpRefused;
    result.ended = end.status == 0 && result.row23.size() == 80;
    return result;
}

}  // namespace kelvora
