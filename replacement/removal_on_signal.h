#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>

#include "core/system_result.h"

namespace kelvora {

/// While it lives, a signal that ends the process (SIGINT, SIGTERM, SIGHUP) first removes the
/// file at the path it watches, so that no half-written file outlives the process, and is then
/// handled as it was before. A few may watch at the same time.
class RemovalOnSignal {
  public:
    /// Makes the file at a path: a descriptor or 0 on success, or the failure (EEXIST when the
    /// name is taken).
    using Maker = std::function<SystemResult<int>(const char* path)>;

    RemovalOnSignal();
    ~RemovalOnSignal();
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

    /// Creates a new empty file with permission bits `mode` (under the umask), open for reading
    /// and writing, under a unique name from `pattern` (ending in XXXXXX) and watches it; returns
    /// its descriptor, or the failure. The pattern is replaced by the name made.
    SystemResult<int> createWatched(std::string& pattern, mode_t mode = 0600);
    /// The same with `make` creating the file: tries unique names from `pattern` until one is
    /// free, and watches the one made. Returns what `make` returned.
    SystemResult<int> createWatched(std::string& pattern, const Maker& make);
    /// Stops watching: the file has been renamed or removed.
    void release();

  private:
    /// Which of the shared watched paths is this one's; -1 while it watches none.
    int slot_ = -1;
};

}  // namespace kelvora
