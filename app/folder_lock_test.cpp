#include "app/folder_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "testing/test_support.h"

extern char** environ;

namespace kelvora {

namespace {

using State = FolderLock::State;

class FolderLockTest : public TempDirTest {};

TEST_F(FolderLockTest, OneHolderAtATimeAndNoFileLeft) {
    std::filesystem::create_directory("other");
    std::optional<FolderLock> first(std::in_place, ".");
    EXPECT_EQ(first->state(), State::Held);
    EXPECT_EQ(FolderLock(".").state(), State::HeldElsewhere);
    EXPECT_EQ(FolderLock(dir().c_str()).state(), State::HeldElsewhere)
        << "the same folder by another name";
    EXPECT_EQ(FolderLock("other").state(), State::Held);
    first.reset();
    EXPECT_EQ(FolderLock(".").state(), State::Held);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), {}), 1);
}

TEST_F(FolderLockTest, ALockFileLeftBehindIsTakenAndRemoved) {
    writeFile(std::string(FolderLock::fileName), "");
    std::optional<FolderLock> lock(std::in_place, ".");
    EXPECT_EQ(lock->state(), State::Held);
    lock.reset();
    EXPECT_FALSE(std::filesystem::exists(FolderLock::fileName));
}

// Someone who may write the folder has put another file in the lock file's place: it may be
// another run's, which holds the folder now, and stays.
TEST_F(FolderLockTest, OnlyTheFileLockedIsRemoved) {
    std::optional<FolderLock> lock(std::in_place, ".");
    writeFile("newcomer", "");
    std::filesystem::rename("newcomer", FolderLock::fileName);
    lock.reset();
    EXPECT_TRUE(std::filesystem::exists(FolderLock::fileName));
}

TEST_F(FolderLockTest, TheRefusalSaysWhoHoldsItOrWhatStoodInTheWay) {
    const FolderLock held(".");
    EXPECT_EQ(FolderLock(".").refusal("/data/lists"),
              "kelvora: another run holds the lock of the folder '/data/lists' (.kelvora-lock)\n");
    const FolderLock missing("missing");
    EXPECT_EQ(missing.state(), State::Refused);
    EXPECT_EQ(missing.refusal("missing"),
              "kelvora: cannot lock the folder 'missing': .kelvora-lock: No such file or "
              "directory\n");
}

// A run killed while a program it started lives on: the lock file keeps its name, and the
// program must not keep the lock on it.
TEST_F(FolderLockTest, AProgramStartedMeanwhileDoesNotKeepIt) {
    ChildProcess run([](int report) {
        const FolderLock lock(".");
        char program[] = "/bin/sleep";
        char seconds[] = "30";
        char* argv[] = {program, seconds, nullptr};
        pid_t pid = 0;
        const char started = lock.state() == State::Held && posix_spawn(&pid, program, nullptr,
                                                                        nullptr, argv, environ) == 0
                                 ? 'y'
                                 : 'n';
        if (::write(report, &started, 1) != 1)
            return 1;
        ::pause();
        return 0;
    });
    while (run.report().empty() && !run.waitFor(std::chrono::milliseconds(50)))
        ;
    ASSERT_EQ(run.report(), "y");
    ::kill(run.pid(), SIGKILL);
    ASSERT_EQ(run.waitFor(std::chrono::seconds(30)), 128 + SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(FolderLock::fileName));
    EXPECT_EQ(FolderLock(".").state(), State::Held) << "the program inherited the lock";
}

// A run opens the lock file just before the run holding it ends, removing it, and a third run
// makes a new one and locks that: the first must not count the lock it then gets on the file
// without a name. Its open is held up by a permission event until the others are done.
TEST_F(FolderLockTest, ALockOnAFileThatLostItsNameMeanwhileIsTakenAgain) {
    // Started before the lock is taken, so that it shares no descriptor of it.
    int go[2] = {-1, -1};
    ASSERT_EQ(::pipe(go), 0);
    ChildProcess opener([&](int report) {
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1)
            return 1;
        const char state = FolderLock(".").state() == State::HeldElsewhere ? 'e' : 'h';
        return ::write(report, &state, 1) == 1 ? 0 : 1;
    });
    ::close(go[0]);
    std::optional<FolderLock> ending(std::in_place, ".");
    const int events = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    const bool watched =
        events >= 0 && fanotify_mark(events, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD,
                                     std::string(FolderLock::fileName).c_str()) == 0;
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    if (!watched)
        GTEST_SKIP() << "the system does not let this test hold up an open (needs root)";
    pollfd waiting{events, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 30000), 1) << "the open never came";
    fanotify_event_metadata event{};
    ASSERT_EQ(::read(events, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    ASSERT_EQ(event.pid, opener.pid());

    ending.reset();
    const FolderLock next(".");
    ASSERT_EQ(next.state(), State::Held);
    const fanotify_response allow{event.fd, FAN_ALLOW};
    ASSERT_EQ(::write(events, &allow, sizeof allow), static_cast<ssize_t>(sizeof allow));
    ::close(event.fd);
    const ChildEnd end = opener.finish();
    ::close(events);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.report, "e") << "two runs held the folder at once";
}

}  // namespace

}  // namespace kelvora
