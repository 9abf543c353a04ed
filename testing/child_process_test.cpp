/*
 * Starts real child processes through ChildProcess and runInChild and checks what the parent
 * learns of them: exit status, report bytes, stops and timeouts. Each body runs in the forked
 * child, so gtest expectations stay in the parent, and a body tells its findings only through its
 * return value or the report pipe. The later tests hold a ChildProcess object to act on a child
 * while it still runs.
 */
#include "testing/child_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <string>

#include "testing/scratch_directory.h"

namespace kelvora {

namespace {

using namespace std::chrono_literals;

TEST(ChildProcess, EndsAsItsBodySays) {
    // Signal deaths are told as 128 plus the signal: SIGTERM (15) gives 143, SIGALRM (14) gives
    // 142. Without its alarm the pausing child would last until the time limit.
    const struct {
        const char* name;
        ChildProcess::Body body;
        ChildLimits limits;
        int status;
    } cases[] = {
        {"returns", [](int) { return 7; }, {}, 7},
        {"throws", [](int) -> int { throw std::runtime_error("x"); }, {}, 255},
        {"dies by a signal", [](int) { return ::raise(SIGTERM); }, {}, 128 + SIGTERM},
        {"meets its alarm",
         [](int) { return ::pause(); },
         {.fileSize = {}, .alarmSeconds = 1},
         128 + SIGALRM},
        {"execs", [](int) { return ::execl("/bin/sh", "sh", "-c", "exit 5", nullptr); }, {}, 5},
    };
    for (const auto& c : cases) {
        const ChildEnd end = runInChild(c.body, c.limits);
        EXPECT_EQ(end.status, c.status) << c.name;
        EXPECT_FALSE(end.timedOut) << c.name;
    }
}

// More than a pipe holds: the test must read while it waits, or both wait for ever.
TEST(ChildProcess, ReportOfAnySizeComesBackWhole) {
    // 1 << 20 is 1048576 bytes, while a Linux pipe holds 65536 by default, so the child's single
    // write returns only after the parent has drained most of it.
    const std::string sent(1 << 20, 'r');
    const ChildEnd end = runInChild([&](int report) {
        return ::write(report, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size()) ? 0
                                                                                              : 1;
    });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.report.size(), sent.size());
}

TEST(ChildProcess, FileSizeLimitFailsTheWriteInsteadOfKilling) {
    ScratchDirectory dir;
    const ChildEnd end = runInChild(
        [](int) {
            // The first 4096 bytes fit under the limit; writing on past them fails with EFBIG,
            // which the stream does not throw, so the body reads errno straight afterwards.
            std::ofstream("big") << std::string(10000, 'x') << std::flush;
            return errno == EFBIG ? 0 : 1;
        },
        {.fileSize = 4096});
    EXPECT_EQ(end.status, 0);
}

TEST(ChildProcess, ChildPastItsTimeIsKilledWithItsGroup) {
    pid_t grandchild = -1;
    {
        // The grandchild inherits the child's process group, which is how a kill of the group
        // reaches it too.
        ChildProcess child([](int report) {
            const pid_t pid = ::fork();
            if (pid == 0)
                ::pause();
            if (::write(report, &pid, sizeof pid) != static_cast<ssize_t>(sizeof pid))
                return 1;
            return ::pause();
        });
        // waitFor also reads the pipe; the loop ends once the whole pid has arrived or the child
        // has ended early, which the assertion below then catches.
        while (child.report().size() < sizeof grandchild && child.waitFor(10ms) == std::nullopt) {
        }
        ASSERT_EQ(child.report().size(), sizeof grandchild);
        grandchild = *reinterpret_cast<const pid_t*>(child.report().data());
        const ChildEnd end = child.finish(100ms);
        EXPECT_TRUE(end.timedOut);
        EXPECT_EQ(end.status, 128 + SIGKILL);
    }
    // Killed, it may linger as a zombie until its new parent reaps it.
    std::string state;
    for (int tries = 0; tries < 500; ++tries) {
        std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
        std::string field;
        // Cleared each round, so that a stat file that has vanished leaves an empty state, not the
        // one read before.
        state.clear();
        if (stat >> field >> field >> state && state != "Z")
            ::usleep(10000);
        else
            break;
    }
    EXPECT_TRUE(state.empty() || state == "Z") << "the grandchild still runs: " << state;
}

TEST(ChildProcess, LeadsAGroupOrASessionOfItsOwn) {
    for (const ChildLeads leads : {ChildLeads::Group, ChildLeads::Session}) {
        const bool session = leads == ChildLeads::Session;
        ChildProcess child(
            [](int report) {
                // setsid() also makes the caller a group leader, hence "gs" for a session but "g-"
                // for a group.
                const char led[] = {::getpgid(0) == ::getpid() ? 'g' : '-',
                                    ::getsid(0) == ::getpid() ? 's' : '-'};
                return ::write(report, led, sizeof led) == sizeof led ? 0 : 1;
            },
            {}, leads);
        // Already when the object is made.
        EXPECT_EQ(::getpgid(child.pid()), child.pid()) << "session " << session;
        const ChildEnd end = child.finish();
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.report, session ? "gs" : "g-");
    }
}

TEST(ChildProcess, WaitsForItsStopAndNotForAnEnd) {
    ChildProcess stopping([](int) {
        ::raise(SIGSTOP);
        return 4;
    });
    ASSERT_TRUE(stopping.waitForStop());
    ASSERT_EQ(::kill(stopping.pid(), SIGCONT), 0);
    EXPECT_EQ(stopping.finish().status, 4);

    ChildProcess ending([](int) { return 5; });
    EXPECT_FALSE(ending.waitForStop());
    // waitForStop already reaped this child and kept its status, so no time is needed here.
    EXPECT_EQ(ending.waitFor(0ms), 5);
    EXPECT_TRUE(WIFEXITED(ending.waitStatus()));
}

TEST(ChildProcess, WaitingLessThanItRunsLeavesItRunning) {
    ChildProcess child([](int) {
        ::usleep(300000);
        return 3;
    });
    // Unlike finish, a waitFor that runs out kills nothing, so the second call can still collect
    // the 3.
    EXPECT_EQ(child.waitFor(10ms), std::nullopt);
    EXPECT_EQ(child.waitFor(30s), 3);
}

}  // namespace

}  // namespace kelvora
