#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace kelvora {

/// Bounds for a child process, so that a child that would block or write without end stops.
struct ChildLimits {
    /// The largest file the child may write (RLIMIT_FSIZE), with SIGXFSZ ignored so that a write
    /// past it fails as on a full disk; no bound when unset.
    std::optional<rlim_t> fileSize;
    /// SIGALRM ends the child after this many seconds; 0 sets no alarm.
    unsigned alarmSeconds = 0;
};

/// Puts `limits` on the calling process.
void applyChildLimits(const ChildLimits& limits);

/// How a child process ended.
struct ChildEnd {
    /// Its exit status, 128 + the signal that ended it, or -1 when it could not be started.
    int status = -1;
    /// The same as waitpid() tells it (WIFEXITED, WTERMSIG, ...), once it has ended.
    int waitStatus = 0;
    /// It was still running at the time limit and was killed.
    bool timedOut = false;
    /// What it wrote on its report descriptor.
    std::string report;
};

/// What a child process leads: a process group of its own in the test's session, or a session
/// of its own (which a terminal can then be made the controlling terminal of).
enum class ChildLeads { Group, Session };

/// A forked child process that leads a process group of its own and has a report pipe back to
/// the test: the one way the tests start a process. The child puts its limits on itself, runs
/// `body(reportDescriptor)` and exits with what it returns (255 when it throws), unless `body`
/// replaces it by an exec (the report descriptor closes on exec). Its user, mounts and limits
/// never reach the test. When the object goes, a child still running is killed, and whatever is
/// left of its group is killed too; the child is always reaped.
class ChildProcess {
  public:
    using Body = std::function<int(int report)>;

    explicit ChildProcess(const Body& body, const ChildLimits& limits = {},
                          ChildLeads leads = ChildLeads::Group);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// The child's process id (and its group's), or -1 when fork failed.
    pid_t pid() const { return pid_; }

    /// Waits for the end at most `limit`, reading the report meanwhile: the status as
    /// `ChildEnd::status` gives it, or nothing when the child still runs.
    std::optional<int> waitFor(std::chrono::milliseconds limit);

    /// Waits for the end at most `limit`; a child still running then is killed with its group.
    ChildEnd finish(std::chrono::milliseconds limit = std::chrono::seconds(60));

    /// Waits at most `limit` until the child has reported at least `size` bytes: false when its
    /// report closed before (it ended, or replaced itself by an exec) or the time ran out.
    bool waitForReport(std::size_t size = 1,
                       std::chrono::milliseconds limit = std::chrono::seconds(30));

    /// Waits at most `limit` for the child to stop (by SIGSTOP, SIGTSTP and the like): false when
    /// it ended or still runs.
    bool waitForStop(std::chrono::milliseconds limit = std::chrono::seconds(30));

    /// How it ended as waitpid() tells it (WIFEXITED, WTERMSIG, ...); valid once it has.
    int waitStatus() const { return waitStatus_; }

    /// What the child reported so far.
    const std::string& report() const { return report_; }

  private:
    bool readReport(int timeoutMilliseconds);
    void reap(int options);
    void killGroup();

    pid_t pid_ = -1;
    int reportFd_ = -1;
    int status_ = -1;
    int waitStatus_ = 0;
    std::string report_;
};

/// Runs `body` in a child process (see ChildProcess) and waits for its end, at most `limit`.
ChildEnd runInChild(const ChildProcess::Body& body, const ChildLimits& limits = {},
                    std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace kelvora
