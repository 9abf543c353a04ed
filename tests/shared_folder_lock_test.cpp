// The folder lock of the built program in a folder that two users share: only a user who may
// write in the folder can hold it, a run that cannot take it says why, and a killed run does not
// keep it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/folder_lock_probe.h"
#include "testing/headless_run.h"
#include "testing/list_fixtures.h"
#include "testing/program_as_user.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

/// A process of its own that holds something for as long as it lives: `body` takes hold and
/// returns whether it did, and the process then waits to be killed.
class Holder {
  public:
    explicit Holder(const std::function<bool()>& body)
        : child_([body](int report) {
              const char answer = body() ? 'y' : 'n';
              if (::write(report, &answer, 1) != 1)
                  return 1;
              ::pause();
              return 0;
          }) {
        while (child_.report().empty() && !child_.waitFor(std::chrono::milliseconds(50)))
            ;
    }

    /// It holds what its body took.
    bool holds() const { return child_.report() == "y"; }

  private:
    ChildProcess child_;
};

/// A folder "lists" in a fresh scratch folder, holding the first user's private list, and a run
/// of the first user's in it, started from the scratch folder with both questions answered.
class SharedFolder : public ::testing::Test {
  protected:
    SharedFolder() {
        fs::permissions(scratch_.path(), fs::perms(0755));
        fs::create_directory(folder_);
        writeFile(folder_ / "dir.lst", joined(records_));
        EXPECT_EQ(::chown((folder_ / "dir.lst").c_str(), alice.uid, team), 0);
        ::chmod((folder_ / "dir.lst").c_str(), 0600);
    }

    /// Gives the folder an owner, a group and permission bits.
    void shareFolder(uid_t owner, mode_t mode) {
        EXPECT_EQ(::chown(folder_.c_str(), owner, team), 0);
        ::chmod(folder_.c_str(), mode);
    }

    /// Runs the program as the first user, after `setUp` when there is one.
    HeadlessRun runAsFirstUser(const std::function<bool()>& setUp = {}) {
        ProgramProcess run = programAs(alice, scratch_.path(), runEnvironment(), setUp,
                                       {"--list=dir", "--no-listing", "lists"});
        return finishHeadless(run, "");
    }

    ScratchDirectory scratch_;
    const fs::path folder_ = scratch_.path() / "lists";
    const fs::path lockFile_ = folder_ / folderLockName;
    const std::vector<std::string> records_ = mixedCaseRecords(30);
};

TEST_F(SharedFolder, AUserWhoCanOnlyReadTheFolderCannotStopARun) {
    // The group may read the first user's folder, not write in it.
    shareFolder(alice.uid, 02750);
    const Holder reader([&] {
        if (!becomeUser(bob))
            return false;
        // Everything a reader can lock: the folder itself, and the lock file it cannot make.
        const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        const bool folderLocked = folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0;
        const int file = ::open(lockFile_.c_str(), O_RDONLY | O_CREAT, 0644);
        struct flock readLock {};
        readLock.l_type = F_RDLCK;
        return folderLocked && (file < 0 || ::fcntl(file, F_OFD_SETLK, &readLock) == 0);
    });
    ASSERT_TRUE(reader.holds());

    const HeadlessRun run = runAsFirstUser();
    if (run.status == childSetupRefused)
        GTEST_SKIP() << run.error;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(readFile(folder_ / "dir.lst"), joined(sortedRecords(records_)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile_))) << "the lock file outlived its run";
}

TEST_F(SharedFolder, AKilledRunLeavesTheLockFreeAndTheNextRunTakesIt) {
    shareFolder(alice.uid, 02750);
    // It waits at the title screen for a name that never comes.
    ProgramProcess first = programAs(alice, folder_, runEnvironment());
    ASSERT_TRUE(waitForFolderLock(folder_));
    ::kill(first.pid(), SIGKILL);
    EXPECT_EQ(first.wait(), 128 + SIGKILL);
    EXPECT_FALSE(folderLockHeld(folder_));
    EXPECT_TRUE(fs::exists(lockFile_)) << "a killed run cannot remove its lock file";
    // The file left behind is the user's alone: the group cannot even read-lock it.
    const Holder reader([&] {
        const int file = becomeUser(bob) ? ::open(lockFile_.c_str(), O_RDONLY) : -1;
        struct flock readLock {};
        readLock.l_type = F_RDLCK;
        return file >= 0 && ::fcntl(file, F_OFD_SETLK, &readLock) == 0;
    });
    EXPECT_FALSE(reader.holds());

    const HeadlessRun next = runAsFirstUser();
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.error, "");
    EXPECT_EQ(readFile(folder_ / "dir.lst"), joined(sortedRecords(records_)));
    EXPECT_FALSE(fs::exists(lockFile_)) << "the next run left the lock file";
}

struct LockRefusal {
    std::string name;
    /// The folder's owner and permission bits; its group is the shared one.
    uid_t owner;
    mode_t mode;
    /// Puts what the case meets in the folder: run as root beforehand, given the lock file's
    /// path.
    std::function<void(const fs::path& lockFile)> plant;
    /// Sets the run's child up before it becomes the first user; false when the system refuses.
    std::function<bool()> setUp;
    /// What follows "kelvora: cannot lock the folder 'lists': .kelvora-lock: ".
    std::string reason;
    /// Another user holds the lock file open for reading with a read lock during the run.
    bool readLocked = false;
};

void PrintTo(const LockRefusal& c, std::ostream* os) {
    *os << c.name;
}

/// An empty file of `owner`'s at `path`.
void plantFile(const fs::path& path, uid_t owner, mode_t mode) {
    writeFile(path, "");
    EXPECT_EQ(::chown(path.c_str(), owner, team), 0);
    ::chmod(path.c_str(), mode);
}

/// The folder "lists", mounted read-only over itself in the child's own mounts.
bool readOnlyFolder() {
    const std::string folder = (fs::current_path() / "lists").string();
    // The absolute path reaches the new mount.
    return privateMounts() &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
               0;
}

class LockRefused : public SharedFolder, public ::testing::WithParamInterface<LockRefusal> {};

TEST_P(LockRefused, BeforeAnythingIsTouchedWithTheCause) {
    const LockRefusal& c = GetParam();
    shareFolder(c.owner, c.mode);
    if (c.plant)
        c.plant(lockFile_);
    struct stat planted {};
    const bool wasPlanted = ::lstat(lockFile_.c_str(), &planted) == 0;
    std::unique_ptr<Holder> reader;
    if (c.readLocked) {
        reader = std::make_unique<Holder>([&] {
            if (!becomeUser(bob))
                return false;
            const int file = ::open(lockFile_.c_str(), O_RDONLY);
            struct flock readLock {};
            readLock.l_type = F_RDLCK;
            return file >= 0 && ::fcntl(file, F_OFD_SETLK, &readLock) == 0;
        });
        ASSERT_TRUE(reader->holds());
    }

    const HeadlessRun run = runAsFirstUser(c.setUp);
    if (run.status == childSetupRefused)
        GTEST_SKIP() << run.error;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, "kelvora: cannot lock the folder 'lists': " + folderLockName + ": " +
                             c.reason + "\n");
    EXPECT_EQ(readFile(folder_ / "dir.lst"), joined(records_));
    EXPECT_FALSE(fs::exists(folder_ / "sortdir")) << "the run went on";
    // What was there is left as it was, and nothing new is made.
    struct stat after {};
    ASSERT_EQ(::lstat(lockFile_.c_str(), &after) == 0, wasPlanted);
    if (wasPlanted) {
        EXPECT_EQ(after.st_ino, planted.st_ino);
        EXPECT_EQ(after.st_uid, planted.st_uid);
        EXPECT_EQ(after.st_mode, planted.st_mode);
        EXPECT_EQ(after.st_size, planted.st_size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockRefused,
    ::testing::Values(
        LockRefusal{"ReadOnlyFolder", alice.uid, 0700, {}, readOnlyFolder, "Read-only file system"},
        // The group may read the second user's folder, not write in it.
        LockRefusal{"FolderTheUserMayNotWrite", bob.uid, 02750, {}, {}, "Permission denied"},
        // In a sticky folder the others' files cannot be replaced; one the first user could
        // open for writing is not written into either.
        LockRefusal{"AnotherUsersLockFile",
                    0,
                    01777,
                    [](const fs::path& file) { plantFile(file, bob.uid, 0666); },
                    {},
                    "belongs to uid 64002"},
        LockRefusal{"AnotherUsersLockFileNotOpenToTheUser",
                    0,
                    01777,
                    [](const fs::path& file) { plantFile(file, 0, 0644); },
                    {},
                    "belongs to user root (uid 0)"},
        LockRefusal{"ASymlink",
                    0,
                    01777,
                    [](const fs::path& file) {
                        fs::create_symlink("dir.lst", file);
                        EXPECT_EQ(::lchown(file.c_str(), bob.uid, team), 0);
                    },
                    {},
                    "is a symbolic link"},
        // Opening a FIFO for writing would wait for a reader.
        LockRefusal{"AFifo",
                    0,
                    01777,
                    [](const fs::path& file) {
                        ::mkfifo(file.c_str(), 0666);
                        EXPECT_EQ(::chown(file.c_str(), bob.uid, team), 0);
                    },
                    {},
                    "is not a regular file"},
        LockRefusal{"ADirectory",
                    0,
                    01777,
                    [](const fs::path& file) {
                        fs::create_directory(file);
                        EXPECT_EQ(::chown(file.c_str(), bob.uid, team), 0);
                    },
                    {},
                    "is not a regular file"},
        // The user's own lock file, opened to the group: a reader's lock is not another run.
        LockRefusal{"ReadLockOnTheUsersOwnLockFile",
                    alice.uid,
                    02750,
                    [](const fs::path& file) { plantFile(file, alice.uid, 0640); },
                    {},
                    "another process holds a read lock on it",
                    true}),
    [](const auto& info) { return info.param.name; });

}  // namespace

}  // namespace kelvora
