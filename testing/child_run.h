#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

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

/// Runs the program headless on `keys` in a forked child, after `setUp` returned true there
/// (its mounts, user and limits never reach the test), with the interpreter `comspec`; then
/// `report`, whose answer comes back with the row. The child leads a process group of its own;
/// whatever of it is left when it has ended is killed.
inline ChildRun runProgramInChild(std::string_view keys, const std::function<bool()>& setUp = {},
                                  ChildBounds bounds = {},
                                  const std::function<std::string()>& report = {},
                                  const std::string& comspec = interpreterPath()) {
    constexpr int setUpRefused = 3;
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::close(channel[0]);
        if (setUp && !setUp())
            std::_Exit(setUpRefused);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size{bounds.fileLimit, bounds.fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::alarm(bounds.seconds);
        std::string row;
        {
            ProgramRun run(comspec);
            run.run(keys);
            row = rowText(run.screen(), 23, 1, 80);
        }
        if (report)
            row += report();
        const bool sent =
            ::write(channel[1], row.data(), row.size()) == static_cast<ssize_t>(row.size());
        std::_Exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    ChildRun result;
    char bytes[4096];
    ssize_t count = 0;
    while (pid > 0 && (count = ::read(channel[0], bytes, sizeof bytes)) > 0)
        result.report.append(bytes, static_cast<std::size_t>(count));
    result.row23 = result.report.substr(0, 80);
    result.report.erase(0, result.row23.size());
    ::close(channel[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return result;
    // An interpreter still waiting on a file the child could not get past.
    ::kill(-pid, SIGKILL);
    result.refused = WIFEXITED(status) && WEXITSTATUS(status) == setUpRefused;
    result.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.row23.size() == 80;
    return result;
}

}  // namespace kelvora
