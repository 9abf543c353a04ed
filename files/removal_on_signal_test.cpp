/*
 * Checks that an ending signal removes the file while it is watched and leaves it after release(),
 * and that the signal still ends the process. For each pairing of signal and state, a forked child
 * creates the file and raises the signal, and the parent inspects the wait status and the
 * directory.
 */
#include "files/removal_on_signal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "testing/test_support.h"

namespace kelvora {

namespace {

class RemovalOnSignalTest : public TempDirTest {};

TEST_F(RemovalOnSignalTest, RemovesTheWatchedFileOnlyWhileWatching) {
    for (bool released : {false, true}) {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            std::filesystem::remove_all("work");
            std::filesystem::create_directory("work");
            const pid_t pid = fork();
            if (pid == 0) {
                RemovalOnSignal removal;
                std::string pattern = (dir() / "work/copy-XXXXXX").string();
                if (removal.createWatched(pattern) < 0)
                    _exit(1);
                if (released)
                    removal.release();
                raise(signal);
                // Reached only if the signal did not end the child; the parent then sees an exit
                // instead of a signal.
                _exit(2);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), signal);
            EXPECT_EQ(std::filesystem::is_empty("work"), !released)
                << "signal " << signal << (released ? ", released" : ", watched");
        }
    }
}

}  // namespace

}  // namespace kelvora
