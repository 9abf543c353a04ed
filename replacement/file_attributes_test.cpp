#include "replacement/file_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/file_handle.h"
#include "testing/file_bytes.h"
#include "testing/test_support.h"

namespace kelvora {

namespace {

class UnmakeableChange : public TempDirTest {};

// A file system without modes refuses a change of them on the user's own file; the same EPERM
// on another user's file is her refusal, and must not let a copy go on as if modes were not kept.
TEST_F(UnmakeableChange, IsTheFileSystemsOnlyOnTheUsersOwnFile) {
    ASSERT_EQ(::chmod(dir().c_str(), 0777), 0);
    writeFile("hers", "alice's\n");
    ASSERT_EQ(::chown("hers", alice.uid, alice.group), 0);
    ASSERT_EQ(::chmod("hers", 0666), 0);
    writeFile("his", "bob's\n");
    ASSERT_EQ(::chown("his", bob.uid, bob.group), 0);

    const std::vector<int> answers = codesInChild([] {
        if (!becomeUser(bob))
            return std::vector<int>{childSetupRefused};
        const FileHandle hers(::open("hers", O_RDWR | O_CLOEXEC));
        const FileHandle his(::open("his", O_RDWR | O_CLOEXEC));
        const int refused = ::fchmod(hers.get(), 0600) == 0 ? 0 : errno;
        return std::vector<int>{refused,
                                isUnmakeableChange(refused, hers.get()),
                                isUnmakeableChange(EPERM, his.get()),
                                isUnmakeableChange(ENOSYS, hers.get()),
                                isUnmakeableChange(EOPNOTSUPP, his.get()),
                                isUnmakeableChange(EIO, his.get())};
    });

    EXPECT_EQ(answers, (std::vector<int>{EPERM, false, true, true, true, false}));
}

}  // namespace

}  // namespace kelvora
