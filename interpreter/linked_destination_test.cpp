// What the interpreter writes is never reached through a symlink and is no more open than what it
// is made from.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "testing/test_process.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

namespace fs = std::filesystem;

class LinkedDestination : public TempDirTest {};

// The same files serve all three commands, so each case also relies on the one before having left
// `target` and `link` untouched.
TEST_F(LinkedDestination, IsRefusedAndTheFileItNamesKeepsItsBytes) {
    writeFile("a", "beta\nalpha\n");
    writeFile("target", "kept\n");
    fs::create_symlink("target", "link");
    const struct {
        const char* command;
        const char* output;
    } cases[] = {
        {"copy a link", "File creation error - link\n0 file(s) copied\n"},
        {"sort < a > link", "File creation error - link\n"},
        {"copy a b >link", "File creation error - link\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = runInterpreter(dir(), c.command);
        EXPECT_EQ(result.status, 1) << c.command;
        EXPECT_EQ(result.output, c.output) << c.command;
        // Unchanged bytes show that nothing was written through the link; the next check shows
        // that the link itself was not replaced by a regular file, as a rename onto it would do.
        EXPECT_EQ(readFile("target"), "kept\n") << c.command;
        EXPECT_TRUE(fs::is_symlink("link")) << c.command;
    }
    // Reading through a symlink is how a list can live elsewhere.
    const ProcessResult read = runInterpreter(dir(), "copy link b");
    EXPECT_EQ(read.output, "1 file(s) copied\n");
    EXPECT_EQ(readFile("b"), "kept\n");
}

// In these cases an existing destination ends with the bits both files share: 0644 onto 0600 gives
// 0600, and 0600 onto 0666 gives 0600. A new one takes the source's mode.
TEST_F(LinkedDestination, CopiesAndSortedOutputsLoseThePermissionsTheirSourceLacks) {
    const struct {
        const char* command;
        mode_t source;
        /// The destination's mode before, 0 for none.
        mode_t existing;
        mode_t result;
    } cases[] = {
        {"copy a b", 0600, 0, 0600},     {"copy a b", 0640, 0666, 0640},
        {"copy a b", 0644, 0600, 0600},  {"sort < a > b", 0600, 0666, 0600},
        {"sort < a > b", 0644, 0, 0644},
    };
    // A fixed mask, inherited by the interpreter, keeps the modes of newly created files from
    // depending on the environment; 022 takes nothing from 0644 or 0600.
    const mode_t mask = ::umask(022);
    for (const auto& c : cases) {
        // Without this, the previous case's `b` would lend its mode to a case that expects no
        // destination.
        fs::remove("b");
        writeFile("a", "beta\nalpha\n");
        ASSERT_EQ(::chmod("a", c.source), 0);
        if (c.existing != 0) {
            writeFile("b", "old\n");
            // An explicit chmod sets the exact bits, which the mask would otherwise narrow: 0666
            // would become 0644.
            ASSERT_EQ(::chmod("b", c.existing), 0);
        }
        const ProcessResult result = runInterpreter(dir(), c.command);
        EXPECT_EQ(result.status, 0) << c.command << ": " << result.output;
        struct stat status {};
        ASSERT_EQ(::stat("b", &status), 0);
        // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(status.st_mode & 07777, c.result)
            << c.command << " from " << std::oct << c.source << " onto " << c.existing;
    }
    ::umask(mask);
}

}  // namespace

}  // namespace kelvora
