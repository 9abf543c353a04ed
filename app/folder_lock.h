#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/signal_hooks.h"

namespace kelvora {

/// The lock that keeps two runs out of one folder, held while the object lives: an
/// open-file-description write lock on the folder's lock file, which it opens for writing, so that
/// only a user who may write in the folder can hold it. The lock file is the user's own regular
/// file, made when missing and never reached through a symlink; it is apart from the work files,
/// so replacing them leaves the lock alone. The lock goes with the process (a kill releases it),
/// programs the run starts do not inherit it, and the lock file is removed when the object goes
/// and when a signal ends the process; only a killed run leaves it behind, for the next run to
/// take.
class FolderLock {
  public:
    /// The lock file's name in the folder: hidden, and no name the program's file-name rules make.
    static constexpr std::string_view fileName = ".kelvora-lock";

    enum class State {
        Held,           ///< this run holds the folder
        HeldElsewhere,  ///< another run holds the folder
        Refused,        ///< the lock could not be taken: reason() says why
    };

    /// Takes the lock of `folder`, without waiting.
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    /// The line a run that did not get the lock of `folder` (as it names it) ends with: another
    /// run holds it, or why it could not be taken, as the system words it ("Read-only file
    /// system") or the program does ("belongs to uid 1001").
    std::string refusal(const std::string& folder) const;

  private:
    /// Opens the lock file and locks it once: false when the lock went to a file that has lost
    /// its name meanwhile, and must be taken again.
    bool tryOnce();
    void refuse(std::string reason);
    /// Removes the lock file's name while it still leads to the file held: async-signal-safe.
    void removeName() const;
    static void removeOnSignal(SignalMoment moment, void* data);

    std::string path_;
    int fd_ = -1;
    State state_ = State::Refused;
    std::string reason_;
    /// While the lock is held.
    std::optional<SignalHook> removal_;
};

}  // namespace kelvora
