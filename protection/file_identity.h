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

}  // namespace kelvora
