#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <span>

namespace kelvora {

/// Which file a name leads to: two names that give the same device and inode are one file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    static FileIdentity of(const struct stat& status) { return {status.st_dev, status.st_ino}; }
    bool operator==(const FileIdentity&) const = default;
};

/// `status` describes one of `files`.
inline bool isOneOf(const struct stat& status, std::span<const FileIdentity> files) {
    return std::ranges::find(files, FileIdentity::of(status)) != files.end();
}

/// A file as it stood at one moment: which file it was, its size, and when its bytes and its
/// status last changed. Another file in its place, a write into it or a change of its mode or
/// owner makes a later look differ.
struct FileState {
    FileIdentity identity;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileState of(const struct stat& status) {
        return {FileIdentity::of(status), status.st_size, status.st_mtim, status.st_ctim};
    }
    bool operator==(const FileState& other) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return identity == other.identity && size == other.size && same(modified, other.modified) &&
               same(changed, other.changed);
    }
};

}  // namespace kelvora
