#include "interpreter/file_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/file_handle.h"
#include "interpreter/command_error.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

/// `size` bytes in a pattern of a prime length, so that a piece lost, repeated or moved shows.
std::string patternedBytes(std::size_t size) {
    std::string pattern(4099, '\0');
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(i * 131 % 251);
    std::string bytes;
    bytes.reserve(size + pattern.size());
    while (bytes.size() < size)
        bytes += pattern;
    bytes.resize(size);
    return bytes;
}

/// Just over one piece of the copy.
constexpr std::size_t overOnePiece = (std::size_t{8} << 20) + 5;

/// The range copy the next test stands in: the kernel's for `allowed` calls, then `error`.
int allowedCalls = 0;
int failWith = 0;
int kernelCalls = 0;

SystemResult<std::size_t> failingAfterAllowed(int from, int to, std::size_t length) {
    if (kernelCalls++ < allowedCalls)
        return kernelRangeCopy(from, to, length);
    return SystemError{failWith};
}

class FileCopy : public TempDirTest {
  protected:
    /// Copies `bytes` from one file to a new one through `rangeCopy`; the new file's bytes.
    std::string copied(const std::string& bytes, RangeCopy rangeCopy) {
        writeFile("from", bytes);
        const FileHandle from(::open("from", O_RDONLY | O_CLOEXEC));
        const FileHandle to(::open("to", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        copyFileBytes(from.get(), to.get(), rangeCopy);
        return readFile("to");
    }
};

TEST_F(FileCopy, EveryByteArrivesThroughTheKernel) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, overOnePiece}) {
        const std::string bytes = patternedBytes(size);
        EXPECT_TRUE(copied(bytes, kernelRangeCopy) == bytes) << size;
    }
}

// The kernel's copy refused at once or after a piece: the rest goes by read and write, from
// where the kernel stopped.
TEST_F(FileCopy, ARefusedKernelCopyGoesOnByReadAndWrite) {
    struct Case {
        int error;
        int allowed;
        std::size_t size;
    } cases[] = {{EXDEV, 0, 100'000},
                 {ENOSYS, 0, 100'000},
                 {EINVAL, 0, 100'000},
                 {EOPNOTSUPP, 0, 100'000},
                 {EXDEV, 1, overOnePiece}};
    for (const Case& c : cases) {
        allowedCalls = c.allowed;
        failWith = c.error;
        kernelCalls = 0;
        const std::string bytes = patternedBytes(c.size);
        EXPECT_TRUE(copied(bytes, failingAfterAllowed) == bytes) << c.error << " " << c.allowed;
        EXPECT_EQ(kernelCalls, c.allowed + 1) << "tried again after the refusal";
    }
}

// The kernel's copy does not say which file failed: read and write go on from there, and either
// finish the copy or say which of the two failed.
TEST_F(FileCopy, AFailedKernelCopyGoesOnByReadAndWrite) {
    allowedCalls = 1;
    for (int error : {EIO, ENOSPC}) {
        failWith = error;
        kernelCalls = 0;
        const std::string bytes = patternedBytes(overOnePiece);
        EXPECT_TRUE(copied(bytes, failingAfterAllowed) == bytes) << error;
        EXPECT_EQ(kernelCalls, 2) << error;
    }
}

TEST_F(FileCopy, AFailureSaysWhichFileFailed) {
    writeFile("from", "some bytes");
    const struct {
        const char* from;
        int fromFlags;
        const char* to;
        int error;
        CommandFile file;
    } cases[] = {
        {"from", O_RDONLY, "/dev/full", ENOSPC, CommandFile::Written},
        {".", O_RDONLY | O_DIRECTORY, "to", EISDIR, CommandFile::Read},
    };
    for (const auto& c : cases) {
        const FileHandle from(::open(c.from, c.fromFlags | O_CLOEXEC));
        const FileHandle to(::open(c.to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        try {
            copyFileBytes(from.get(), to.get());
            ADD_FAILURE() << c.from << " to " << c.to << ": no failure";
        } catch (const CommandError& failure) {
            EXPECT_EQ(failure.reason().osError, c.error) << c.from << " to " << c.to;
            EXPECT_EQ(failure.reason().file, c.file) << c.from << " to " << c.to;
        }
    }
}

}  // namespace

}  // namespace kelvora
