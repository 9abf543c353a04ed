#include "app/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>

#include "testing/test_support.h"

extern char** environ;

namespace kelvora {

namespace {

class FolderLockTest : public TempDirTest {};

TEST_F(FolderLockTest, OneHolderAtATimeAndNoFileLeft) {
    std::filesystem::create_directory("other");
    std::optional<FolderLock> first(std::in_place, ".");
    EXPECT_FALSE(first->heldElsewhere());
    EXPECT_TRUE(FolderLock(".").heldElsewhere());
    EXPECT_TRUE(FolderLock(dir().c_str()).heldElsewhere()) << "the same folder by another name";
    EXPECT_FALSE(FolderLock("other").heldElsewhere());
    first.reset();
    EXPECT_FALSE(FolderLock(".").heldElsewhere());
    EXPECT_FALSE(FolderLock("missing").heldElsewhere()) << "no folder: not refused";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir()), {}), 1);
}

TEST_F(FolderLockTest, AProgramStartedMeanwhileDoesNotKeepIt) {
    std::optional<FolderLock> lock(std::in_place, ".");
    char program[] = "/bin/sleep";
    char seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    lock.reset();
    EXPECT_FALSE(FolderLock(".").heldElsewhere()) << "the child inherited the lock";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

}  // namespace kelvora
