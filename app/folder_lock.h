#pragma once

namespace kelvora {

/// An exclusive lock on a folder, held while the object lives, so that two runs never share
/// their work files. It is a lock on the folder itself: nothing is left behind, a kill releases
/// it, and programs the run starts do not inherit it. A folder that cannot be opened, or a file
/// system without locks, leaves the run unlocked rather than refused.
class FolderLock {
  public:
    explicit FolderLock(const char* folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    /// Another process holds the folder's lock: this run must not go on.
    bool heldElsewhere() const { return heldElsewhere_; }

  private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
};

}  // namespace kelvora
