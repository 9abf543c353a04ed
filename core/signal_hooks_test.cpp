#include "core/signal_hooks.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "core/signal_policy.h"
#include "testing/child_process.h"

namespace kelvora {

namespace {

/// A hook that writes its mark and the moment's initial to the report descriptor.
struct Mark {
    int report;
    char mark;

    static void write(SignalMoment moment, void* data) {
        const Mark& hook = *static_cast<const Mark*>(data);
        const char initial[] = {'E', 'S', 'C', 'R'};
        const char bytes[] = {hook.mark, initial[static_cast<int>(moment)]};
        [[maybe_unused]] const ssize_t written = ::write(hook.report, bytes, sizeof bytes);
    }
};

std::string nameOf(int signal) {
    return signal >= SIGRTMIN ? "SIGRTMIN+" + std::to_string(signal - SIGRTMIN)
                              : std::string("SIG") + sigabbrev_np(signal);
}

// Every ending signal runs the hooks still pushed, newest first, once, and then ends the process
// as its default would.
TEST(SignalHooks, RunNewestFirstOnEveryEndingSignalWhichThenEndsTheProcess) {
    for (const int signal : endingSignals()) {
        const ChildEnd end = runInChild([signal](int report) {
            // A signal that dumps core here leaves no core file.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            Mark older{report, 'a'}, gone{report, 'x'}, newer{report, 'b'};
            const SignalHook first(Mark::write, &older);
            std::optional<SignalHook> popped(std::in_place, Mark::write, &gone);
            const SignalHook second(Mark::write, &newer, SignalHook::Scope::EndsStopsAndResizes);
            popped.reset();
            ::raise(signal);
            return 0;
        });
        EXPECT_EQ(end.status, 128 + signal) << nameOf(signal);
        EXPECT_EQ(end.report, "bEaE") << nameOf(signal);
    }
}

// Held while the part makes what its hook cleans up, a signal arrives once the hook is there.
TEST(SignalHooks, ASignalWhileHeldComesAfterThePush) {
    const ChildEnd end = runInChild([](int report) {
        Mark hook{report, 'h'};
        std::optional<SignalHook> pushed;
        {
            const HookSignalsHeld held;
            ::raise(SIGTERM);
            pushed.emplace(Mark::write, &hook);
            [[maybe_unused]] const ssize_t written = ::write(report, "m", 1);
        }
        return 0;
    });
    EXPECT_EQ(end.status, 128 + SIGTERM);
    EXPECT_EQ(end.report, "mhE");
}

// A signal ignored when the hooks come stays ignored: it neither ends the process nor runs them.
TEST(SignalHooks, LeaveAnIgnoredSignalIgnored) {
    const ChildEnd end = runInChild([](int report) {
        std::signal(SIGUSR2, SIG_IGN);
        Mark hook{report, 'i'};
        const SignalHook pushed(Mark::write, &hook);
        ::raise(SIGUSR2);
        return 3;
    });
    EXPECT_EQ(end.status, 3);
    EXPECT_EQ(end.report, "");
}

// A stop from outside, its continue and a resize reach only the hooks that asked for them.
TEST(SignalHooks, StopContinueAndResizeReachTheHooksOfThatScope) {
    ChildProcess child([](int report) {
        Mark endsOnly{report, 'e'}, terminal{report, 't'};
        const SignalHook ends(Mark::write, &endsOnly);
        const SignalHook all(Mark::write, &terminal, SignalHook::Scope::EndsStopsAndResizes);
        ::raise(SIGWINCH);
        ::raise(SIGTSTP);
        return 0;
    });
    ASSERT_TRUE(child.waitForStop()) << child.report();
    EXPECT_EQ(child.report(), "tRtS");
    ASSERT_EQ(::kill(child.pid(), SIGCONT), 0);
    const ChildEnd end = child.finish();
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.report, "tRtStC");
}

}  // namespace

}  // namespace kelvora
