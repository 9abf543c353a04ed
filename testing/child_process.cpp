#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace kelvora {

namespace {

int exitStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace

void applyChildLimits(const ChildLimits& limits) {
    if (limits.fileSize) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{*limits.fileSize, *limits.fileSize};
        ::setrlimit(RLIMIT_FSIZE, &bound);
    }
    if (limits.alarmSeconds > 0)
        ::alarm(limits.alarmSeconds);
}

ChildProcess::ChildProcess(const Body& body, const ChildLimits& limits, ChildLeads leads) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        if (leads == ChildLeads::Session)
            ::setsid();
        else
            ::setpgid(0, 0);
        ::close(channel[0]);
        applyChildLimits(limits);
        int status = 255;
        try {
            status = body(channel[1]);
        } catch (...) {
        }
        std::_Exit(status);
    }
    ::close(channel[1]);
    if (pid_ < 0) {
        ::close(channel[0]);
        return;
    }
    // The test may read /proc/PID or signal the group at once: the group must exist by then.
    // A session leader makes its own (a group made for it first would keep it from leading one).
    if (leads == ChildLeads::Group)
        ::setpgid(pid_, pid_);
    else
        while (::getsid(pid_) != pid_ && ::getsid(pid_) != -1)
            ::sched_yield();
    reportFd_ = channel[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && status_ < 0) {
        killGroup();
        reap(0);
    }
    killGroup();
    if (reportFd_ >= 0)
        ::close(reportFd_);
}

bool ChildProcess::readReport(int timeoutMilliseconds) {
    if (reportFd_ < 0)
        return false;
    pollfd ready{reportFd_, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMilliseconds) <= 0)
        return false;
    char bytes[4096];
    const ssize_t count = ::read(reportFd_, bytes, sizeof bytes);
    if (count > 0) {
        report_.append(bytes, static_cast<std::size_t>(count));
        return true;
    }
    ::close(reportFd_);
    reportFd_ = -1;
    return false;
}

void ChildProcess::reap(int options) {
    int waitStatus = 0;
    if (status_ < 0 && ::waitpid(pid_, &waitStatus, options) == pid_) {
        status_ = exitStatusOf(waitStatus);
        waitStatus_ = waitStatus;
    }
}

void ChildProcess::killGroup() {
    // The group outlives its leader while a process of it runs (an interpreter the child
    // started, say); a group already gone is no fault.
    if (pid_ > 0)
        ::kill(-pid_, SIGKILL);
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit) {
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (status_ < 0) {
        reap(WNOHANG);
        if (status_ >= 0)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        const int slice = static_cast<int>(std::min<long long>(left.count(), 2));
        if (!readReport(slice) && reportFd_ < 0)
            ::usleep(static_cast<useconds_t>(slice) * 1000);
    }
    // Everything the child wrote is in the pipe now; a process it left behind may still hold
    // the pipe open, so read only what is there.
    while (readReport(0)) {
    }
    return status_;
}

ChildEnd ChildProcess::finish(std::chrono::milliseconds limit) {
    ChildEnd end;
    const std::optional<int> status = waitFor(limit);
    if (!status) {
        end.timedOut = true;
        killGroup();
        reap(0);
    }
    end.status = status_;
    end.waitStatus = waitStatus_;
    end.report = report_;
    return end;
}

bool ChildProcess::waitForReport(std::size_t size, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (report_.size() < size && reportFd_ >= 0 && std::chrono::steady_clock::now() < deadline)
        readReport(2);
    return report_.size() >= size;
}

bool ChildProcess::waitForStop(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && status_ < 0 && std::chrono::steady_clock::now() < deadline) {
        int waitStatus = 0;
        const pid_t changed = ::waitpid(pid_, &waitStatus, WNOHANG | WUNTRACED);
        if (changed == pid_ && WIFSTOPPED(waitStatus)) {
            // What it wrote before it stopped is in the pipe now.
            while (readReport(0)) {
            }
            return true;
        }
        if (changed == pid_) {
            status_ = exitStatusOf(waitStatus);
            waitStatus_ = waitStatus;
        } else if (!readReport(2) && reportFd_ < 0) {
            ::usleep(2000);
        }
    }
    return false;
}

ChildEnd runInChild(const ChildProcess::Body& body, const ChildLimits& limits,
                    std::chrono::milliseconds limit) {
    ChildProcess child(body, limits);
    return child.finish(limit);
}

}  // namespace kelvora
