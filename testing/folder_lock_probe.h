#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace kelvora {

/// The file in its folder that a run holds locked while it lives.
inline const std::string folderLockName = ".kelvora-lock";

/// Some process holds a write lock on the lock file of `folder`, as a run does while it lives.
inline bool folderLockHeld(const std::filesystem::path& folder) {
    const std::string path = (folder / folderLockName).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
    ::close(fd);
    return held;
}

/// Waits until folderLockHeld(folder), at most `limit`; whether it is held.
inline bool waitForFolderLock(const std::filesystem::path& folder,
                              std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!folderLockHeld(folder) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return folderLockHeld(folder);
}

}  // namespace kelvora
