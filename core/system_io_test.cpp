#include "core/system_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "testing/child_process.h"

namespace kelvora {

namespace {

/// The state of a pipe the output goes to, as a terminal, a pager or a script can leave it.
struct PipeCase {
    const char* name;
    /// The writing end is non-blocking, as another program sharing it may have made it.
    bool nonBlocking;
    /// A signal arrives while the writer waits for room.
    bool interrupted;
    /// The reading end is gone, as when the terminal has gone: nothing can be written.
    bool readerGone;
    /// The writer returns only once the reader has every byte written, in order.
    bool everyByte;
};

void PrintTo(const PipeCase& c, std::ostream* os) {
    *os << c.name;
}

void setNonBlocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

/// Fills the pipe `fd` writes to until it takes no more; the bytes written.
std::string fill(int fd) {
    setNonBlocking(fd, true);
    std::string filler;
    const std::string block(4096, 'f');
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;)
        filler.append(block, 0, static_cast<std::size_t>(n));
    return filler;
}

/// Whether the thread `id` of this process sleeps (waits for room, here) or is gone.
bool sleepingOrGone(pid_t id) {
    std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t end = line.rfind(')');
    return end == std::string::npos || line.compare(end + 2, 1, "S") == 0;
}

/// Waits until the thread `id` names has started and then sleeps or has ended.
void waitForTheThread(const std::atomic<pid_t>& id, const std::atomic<bool>& done) {
    while (id.load() == 0)
        std::this_thread::yield();
    while (!done.load() && !sleepingOrGone(id.load()))
        std::this_thread::yield();
}

std::atomic<bool> signalled{false};

/// Lets SIGUSR1 interrupt the call a thread waits in: its handler only notes it, without
/// SA_RESTART.
void interruptOnUsr1() {
    struct sigaction handler {};
    handler.sa_handler = [](int) { signalled = true; };
    ::sigaction(SIGUSR1, &handler, nullptr);
}

/// Interrupts the thread `id` names with SIGUSR1, then waits until it waits again or has ended.
void interruptTheThread(const std::atomic<pid_t>& id, const std::atomic<bool>& done) {
    ::syscall(SYS_tgkill, ::getpid(), id.load(), SIGUSR1);
    while (!signalled)
        std::this_thread::yield();
    waitForTheThread(id, done);
}

class FullPipe : public ::testing::TestWithParam<PipeCase> {};

// The output meets a pipe that is already full; only then does the reader start to read, when
// the writer waits (or has given up). The case runs in a child: its signals and a writer that
// never returns stay there.
TEST_P(FullPipe, GetsEveryByteOnceThereIsRoom) {
    const PipeCase& c = GetParam();
    std::string text;
    for (int i = 0; text.size() < 100000; ++i)
        text += "line " + std::to_string(i) + " of the output\n";
    const ChildEnd end = runInChild(
        [&](int report) {
            int ends[2];
            if (::pipe(ends) != 0)
                return 1;
            const std::string filler = fill(ends[1]);
            setNonBlocking(ends[1], c.nonBlocking);
            if (c.readerGone) {
                std::signal(SIGPIPE, SIG_IGN);
                ::close(ends[0]);
                writeAllOrGiveUp(ends[1], text);
                return 0;
            }
            interruptOnUsr1();
            std::atomic<pid_t> writer{0};
            std::atomic<bool> done{false};
            std::thread writing([&] {
                writer = static_cast<pid_t>(::syscall(SYS_gettid));
                writeAllOrGiveUp(ends[1], text);
                done = true;
                ::close(ends[1]);
            });
            waitForTheThread(writer, done);
            if (c.interrupted && !done)
                interruptTheThread(writer, done);
            std::string got;
            char bytes[65536];
            for (ssize_t n; (n = ::read(ends[0], bytes, sizeof bytes)) > 0;)
                got.append(bytes, static_cast<std::size_t>(n));
            writing.join();
            const std::string shown =
                got == filler + text
                    ? "every byte"
                    : std::to_string(got.size() - std::min(got.size(), filler.size())) + " of " +
                          std::to_string(text.size()) + " bytes";
            return ::write(report, shown.data(), shown.size()) > 0 ? 0 : 1;
        },
        {}, std::chrono::seconds(60));
    EXPECT_EQ(end.status, 0);
    EXPECT_FALSE(end.timedOut) << "the writer never returned";
    EXPECT_EQ(end.report, c.everyByte ? "every byte" : "");
}

INSTANTIATE_TEST_SUITE_P(
    States, FullPipe,
    ::testing::Values(PipeCase{"NonBlockingWaitsForRoom", true, false, false, true},
                      PipeCase{"InterruptedGoesOn", false, true, false, true},
                      PipeCase{"ReaderGoneGivesUp", false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A read waiting on an empty pipe is interrupted by a signal; it goes on waiting and returns the
// bytes that come afterwards, not the interruption.
TEST(InterruptedRead, GoesOnAndGetsTheBytesThatCome) {
    const ChildEnd end = runInChild(
        [&](int report) {
            int ends[2];
            if (::pipe(ends) != 0)
                return 1;
            interruptOnUsr1();
            std::atomic<pid_t> reader{0};
            std::atomic<bool> done{false};
            std::string shown;
            std::thread reading([&] {
                reader = static_cast<pid_t>(::syscall(SYS_gettid));
                char bytes[64];
                const SystemResult<std::size_t> got = readRetrying(ends[0], bytes, sizeof bytes);
                shown = got.ok() ? std::string(bytes, got.value())
                                 : "error " + std::to_string(got.error());
                done = true;
            });
            waitForTheThread(reader, done);
            interruptTheThread(reader, done);
            if (::write(ends[1], "after the signal", 16) != 16)
                return 1;
            reading.join();
            return ::write(report, shown.data(), shown.size()) > 0 ? 0 : 1;
        },
        {}, std::chrono::seconds(60));
    EXPECT_EQ(end.status, 0);
    EXPECT_FALSE(end.timedOut) << "the reader never returned";
    EXPECT_EQ(end.report, "after the signal");
}

}  // namespace

}  // namespace kelvora
