#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/system_io.h"
#include "testing/child_process.h"
#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace kelvora {

/// The code `action` raises, or nothing when it returns normally.
inline std::optional<ErrorCode> codeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.code();
    }
    return std::nullopt;
}

/// The failure `action` raises, or nothing when it returns normally.
inline std::optional<Failure> failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

/// What a child run by codesInChild() reports when it could not set itself up, or when it
/// raised or died unexpectedly.
constexpr int childSetupRefused = 250;
constexpr int childUnexpectedFailure = 251;

/// The code `action` raises as a number: 0 when it raises nothing.
inline int codeNumber(const std::function<void()>& action) {
    std::optional<ErrorCode> code = codeOf(action);
    return code ? static_cast<int>(*code) : 0;
}

/// Runs `body` in a child process and returns the numbers (0 to 255) it returned. The child's
/// changes to its user, limits and mounts never reach the test.
inline std::vector<int> codesInChild(const std::function<std::vector<int>()>& body) {
    const ChildEnd end = runInChild([&](int report) {
        std::vector<int> codes{childUnexpectedFailure};
        try {
            codes = body();
        } catch (...) {
        }
        const std::string bytes(codes.begin(), codes.end());
        return writeAll(report, bytes).ok() ? 0 : 1;
    });
    if (end.status != 0 || end.report.empty())
        return {childUnexpectedFailure};
    // Each byte is a number from 0 to 255, whatever the sign of char.
    std::vector<int> numbers;
    for (const char byte : end.report)
        numbers.push_back(static_cast<unsigned char>(byte));
    return numbers;
}

/// Whether a child run by codesInChild() could not set itself up; the test then skips, saying
/// what it needs.
inline bool setupRefused(const std::vector<int>& codes) {
    return codes == std::vector<int>{childSetupRefused};
}

/// Gives the calling (child) process mounts of its own, so whatever it mounts vanishes with it.
inline bool privateMounts() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

/// An unprivileged user whose part a test takes: her uid, her own group and the other groups she
/// is in.
struct TestUser {
    uid_t uid;
    gid_t group;
    std::vector<gid_t> groups;
};

/// The users the tests share folders and lists between: three colleagues, each with a group of
/// her own, who share the group `team`, and nobody, who is in none of theirs.
constexpr gid_t team = 64000;
inline const TestUser alice{64001, 64001, {team}};
inline const TestUser bob{64002, 64002, {team}};
inline const TestUser carol{64003, 64003, {team}};
inline const TestUser nobody{65534, 65534, {}};

/// Makes the calling (child) process `user` for good: its real, effective and saved ids.
inline bool becomeUser(const TestUser& user) {
    return setgroups(user.groups.size(), user.groups.data()) == 0 &&
           setresgid(user.group, user.group, user.group) == 0 &&
           setresuid(user.uid, user.uid, user.uid) == 0;
}

/// Makes the calling (child) process the unprivileged user nobody.
inline bool becomeNobody() {
    return becomeUser(nobody);
}

/// Makes the calling (child) process act as `user` while its real and saved user stay root, so
/// that a later actAs() can take another user's part: every permission check, and every file it
/// makes, is hers. Only from a process of root's.
inline bool actAs(const TestUser& user) {
    return seteuid(0) == 0 && setgroups(user.groups.size(), user.groups.data()) == 0 &&
           setegid(user.group) == 0 && seteuid(user.uid) == 0;
}

/// Whether `user` may open `path` with `flags` (O_RDONLY, O_WRONLY): tried in a child process.
inline bool mayOpen(const TestUser& user, const std::filesystem::path& path, int flags) {
    const ChildEnd end = runInChild([&](int) {
        if (!becomeUser(user))
            return 2;
        const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 ? 0 : 1;
    });
    return end.status == 0;
}

/// A test in a fresh directory made the current one, removed afterwards.
class TempDirTest : public ::testing::Test {
  protected:
    const std::filesystem::path& dir() const { return scratch_.path(); }

  private:
    ScratchDirectory scratch_;
};

}  // namespace kelvora
