/*
 * Raises real signals in child processes and checks from the parent how each child ended and which
 * files remain in "work". The folder is emptied before every round, so what is found there comes
 * from that round alone.
 */
#include "replacement/removal_on_signal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>

#include "testing/test_support.h"

namespace kelvora {

namespace {

class RemovalOnSignalTest : public TempDirTest {};

TEST_F(RemovalOnSignalTest, RemovesTheWatchedFileOnlyWhileWatching) {
    for (bool released : {false, true}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM}) {
            std::filesystem::remove_all("work");
            std::filesystem::create_directory("work");
            const ChildEnd end = runInChild([&](int) {
                RemovalOnSignal removal;
                std::string pattern = (dir() / "work/copy-XXXXXX").string();
                if (!removal.createWatched(pattern).ok())
                    return 1;
                if (released)
                    removal.release();
                raise(signal);
                // Returned only if the signal failed to end the child, which the parent sees as a
                // normal exit.
                return 2;
            });
            const int status = end.waitStatus;
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), signal);
            // A watched file must be gone, while a released one must still be there.
            EXPECT_EQ(std::filesystem::is_empty("work"), !released)
                << "signal " << signal << (released ? ", released" : ", watched");
        }
    }
}

// Watchers that live at the same time, ended in either order, leave the signals as they found
// them: a later signal still ends the process and removes what is still watched.
TEST_F(RemovalOnSignalTest, OverlappingWatchersRemoveTheirFilesAndStillLetTheSignalEnd) {
    for (bool firstEndsFirst : {false, true}) {
        std::filesystem::remove_all("work");
        std::filesystem::create_directory("work");
        const ChildEnd end = runInChild(
            [&](int) {
                std::string pattern = (dir() / "work/copy-XXXXXX").string();
                {
                    // Held by pointer so that the test can choose which watcher ends first.
                    auto first = std::make_unique<RemovalOnSignal>();
                    auto second = std::make_unique<RemovalOnSignal>();
                    std::string other = pattern;
                    // The first call replaces the pattern by the name it made, which no longer
                    // serves as a pattern, so `other` is set afresh for the second.
                    if (!first->createWatched(other).ok() ||
                        !second->createWatched(other = pattern).ok())
                        return 1;
                    // Otherwise `second` ends first, and `first` follows at the end of the block.
                    if (firstEndsFirst)
                        first.reset();
                    second.reset();
                }
                // `pattern` itself still ends in XXXXXX. Of the three files made, only this one is
                // watched when SIGTERM comes, so two remain.
                RemovalOnSignal last;
                if (!last.createWatched(pattern).ok())
                    return 1;
                raise(SIGTERM);
                return 2;
            },
            {.fileSize = {}, .alarmSeconds = 10});
        const int status = end.waitStatus;
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        // The two files of the ended watchers stay: they were released, not removed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("work"), {}), 2);
    }
}

}  // namespace

}  // namespace kelvora
