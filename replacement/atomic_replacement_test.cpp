/*
 * Drives whole replacements in a temporary folder, through relative names, and checks what is left
 * on the disk. Cases that hide /proc or end by a signal run in a child process, so neither the
 * mount nor the signal reaches the test runner. A child hands back its findings as a list of
 * integers or as its wait status, and the parent compares these and then reads the files itself.
 * Where both ways of making the temporary file matter, the loop over `named` repeats the case with
 * /proc hidden.
 */
#include "replacement/atomic_replacement.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

class AtomicReplacementTest : public TempDirTest {
  protected:
    // Counts hidden names too, as directory_iterator skips only "." and "..", so a forgotten
    // temporary file shows up as one entry more.
    static int entries() {
        return static_cast<int>(std::distance(fs::directory_iterator("."), {}));
    }
};

/// Without /proc a nameless file cannot be named later, so the hidden named file stands in.
bool hideProc() {
    // An empty tmpfs over /proc takes /proc/self/fd away, which sends create() to its hidden-name
    // branch. The mount is tried only after privateMounts() has succeeded.
    return privateMounts() && ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

// Nameless or named, the file arrives whole with its mode and leaves nothing else; abandoned,
// it leaves nothing at all.
TEST_F(AtomicReplacementTest, ArrivesWholeAndAloneOrNotAtAllBothWays) {
    for (const bool named : {false, true}) {
        writeFile("dest", "old contents");
        const std::vector<int> seen = codesInChild([&]() -> std::vector<int> {
            if (named && !hideProc())
                return {childSetupRefused};
            std::vector<int> found;
            {
                // The inner block ends this object without a commit, so its destructor has to
                // remove the temporary file before the next count.
                AtomicReplacement abandoned;
                if (abandoned.create("dest", 0600))
                    return {childUnexpectedFailure};
                // The first two findings are 0 and 1 for a nameless file, where only "dest" is
                // listed, and 1 and 2 for a hidden one.
                found.push_back(abandoned.named());
                found.push_back(entries());
            }
            found.push_back(entries());
            AtomicReplacement replacement;
            // A ReplacementError is true on failure, so the chain stops at the first step that
            // fails. The mode goes from 0600 to 0640 on the descriptor, which shows that commit()
            // keeps what was set there.
            if (replacement.create("./dest", 0600) || ::write(replacement.fd(), "new", 3) != 3 ||
                ::fchmod(replacement.fd(), 0640) != 0 || replacement.commit())
                return {childUnexpectedFailure};
            struct stat status {};
            ::stat("dest", &status);
            found.push_back(static_cast<int>(status.st_mode & 0777) == 0640);
            found.push_back(entries());
            return found;
        });
        if (setupRefused(seen))
            GTEST_SKIP() << "needs root for a mount namespace";
        // While written: no name, or one hidden name beside the destination.
        EXPECT_EQ(seen, (std::vector<int>{named, named ? 2 : 1, 1, 1, 1})) << "named " << named;
        EXPECT_EQ(readFile("dest"), "new");
    }
}

TEST_F(AtomicReplacementTest, AnEndingSignalRemovesTheHiddenFile) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM}) {
        writeFile("dest", "old contents");
        const ChildEnd end = runInChild([&](int) {
            if (!hideProc())
                return childSetupRefused;
            // named() is required here: a nameless file disappears with its process anyway and
            // would prove nothing about the signal hook.
            AtomicReplacement replacement;
            if (replacement.create("dest", 0600) || !replacement.named() ||
                ::write(replacement.fd(), "new", 3) != 3)
                return childUnexpectedFailure;
            ::raise(signal);
            // Reached only if the signal did not end the child; the parent's WIFSIGNALED check
            // then fails.
            return 0;
        });
        ASSERT_GE(end.status, 0) << "the child was not started";
        const int status = end.waitStatus;
        if (WIFEXITED(status) && WEXITSTATUS(status) == childSetupRefused)
            GTEST_SKIP() << "needs root for a mount namespace";
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(filesIn("."), std::vector<std::string>{"dest"}) << "signal " << signal;
        EXPECT_EQ(readFile("dest"), "old contents");
    }
}

TEST_F(AtomicReplacementTest, FailuresNameTheirStepAndLeaveTheDestination) {
    writeFile("dest", "old contents");
    // ENOENT is not among the errors that mean "no nameless files here", so create() returns it
    // without trying a hidden name.
    AtomicReplacement missingFolder;
    const ReplacementError created = missingFolder.create("nowhere/dest", 0600);
    EXPECT_EQ(created.step, ReplacementError::Step::Create);
    EXPECT_EQ(created.error, ENOENT);

    // A destination that is a folder cannot be renamed over.
    fs::create_directory("folder");
    // The file inside lets the last check show that the folder kept its contents.
    writeFile("folder/inside", "x");
    AtomicReplacement ontoFolder;
    ASSERT_FALSE(ontoFolder.create("folder", 0600));
    const ReplacementError placed = ontoFolder.commit();
    EXPECT_EQ(placed.step, ReplacementError::Step::Place);
    EXPECT_NE(placed.error, 0);
    // By the time the rename fails, the temporary file has a hidden name even if it began
    // nameless; place() must have removed it again.
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"dest", "folder"}));
    EXPECT_EQ(filesIn("folder"), std::vector<std::string>{"inside"});
}

// A new file takes only a free name: a file or a symlink that took the name while it was being
// written stays as it is, and the new file goes; a free name it takes whole. Both ways.
TEST_F(AtomicReplacementTest, NewFileTakesOnlyAFreeName) {
    for (const bool named : {false, true}) {
        const std::vector<int> seen = codesInChild([&]() -> std::vector<int> {
            if (named && !hideProc())
                return {childSetupRefused};
            std::vector<int> found;
            for (const bool symlink : {false, true}) {
                // create() does not look at the destination, so the name can be taken between it
                // and commitNew(), as happens next.
                AtomicReplacement late;
                if (late.create("dest", 0600) || ::write(late.fd(), "new", 3) != 3)
                    return {childUnexpectedFailure};
                // The link's target does not exist, yet its name counts as taken: a check that
                // followed the link would wrongly find it free.
                if (symlink)
                    fs::create_symlink("nowhere", "dest");
                else
                    writeFile("dest", "came meanwhile");
                const ReplacementError error = late.commitNew();
                found.push_back(error.step == ReplacementError::Step::Place);
                found.push_back(error.error == EEXIST);
                // Frees the name for the symlink round; for a symlink this removes the link
                // itself.
                fs::remove("dest");
            }
            writeFile("dest", "came meanwhile");
            AtomicReplacement fresh;
            if (fresh.create("fresh", 0600) || ::write(fresh.fd(), "new", 3) != 3)
                return {childUnexpectedFailure};
            // Fifth finding, after two for each of the two rounds: 1 when the commit succeeded.
            // The sixth counts "dest" and "fresh", hence 2.
            found.push_back(!fresh.commitNew());
            found.push_back(entries());
            return found;
        });
        if (seen == std::vector<int>{childSetupRefused})
            GTEST_SKIP() << "needs root for a mount namespace";
        EXPECT_EQ(seen, (std::vector<int>{1, 1, 1, 1, 1, 2})) << "named " << named;
        EXPECT_EQ(readFile("dest"), "came meanwhile");
        EXPECT_EQ(readFile("fresh"), "new");
        // Both names must be free again, or the next pass could neither make its symlink nor
        // commit "fresh".
        fs::remove("dest");
        fs::remove("fresh");
    }
}

// A symlink or a hard link at the destination is replaced, never written through.
TEST_F(AtomicReplacementTest, ReplacesLinksWithoutWritingThroughThem) {
    writeFile("target", "kept");
    fs::create_symlink("target", "soft");
    // Shares its bytes with "target", so writing in place through either link would change what
    // the last check reads.
    fs::create_hard_link("target", "hard");
    for (const char* name : {"soft", "hard"}) {
        AtomicReplacement replacement;
        ASSERT_FALSE(replacement.create(name, 0600));
        ASSERT_EQ(::write(replacement.fd(), "new", 3), 3);
        ASSERT_FALSE(replacement.commit());
        EXPECT_FALSE(fs::is_symlink(name)) << name;
        EXPECT_EQ(readFile(name), "new") << name;
    }
    EXPECT_EQ(readFile("target"), "kept");
}

}  // namespace

}  // namespace kelvora
