#pragma once

#include <csignal>
#include <string>

namespace kelvora {

/// While it lives, a signal that ends the process (SIGINT, SIGTERM, SIGHUP) first removes the
/// file at the path it watches, so that no half-written copy outlives the interpreter.
class RemovalOnSignal {
  public:
    RemovalOnSignal();
    ~RemovalOnSignal();
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

    /// Creates a unique file from `pattern` (ending in XXXXXX) and watches it; returns its
    /// descriptor, or -1 with errno set. The pattern is replaced by the name made.
    int createWatched(std::string& pattern);
    /// Stops watching: the file has been renamed or removed.
    void release();

  private:
    struct sigaction previous_[3];
};

}  // namespace kelvora
