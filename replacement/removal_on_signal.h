#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "core/signal_hooks.h"
#include "core/system_result.h"

namespace kelvora {

/// While it watches a file, a signal that ends the process first removes it (through a hook of
/// the signal chain, core/signal_hooks.h), so that no half-written file outlives the process.
/// A few may watch at the same time.
class RemovalOnSignal {
  public:
    /// Makes the file at a path: a descriptor or 0 on success, or the failure (EEXIST when the
    /// name is taken).
    using Maker = std::function<SystemResult<int>(const char* path)>;

    RemovalOnSignal() = default;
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
    static void removeOnSignal(SignalMoment moment, void* data);

    /// The watched file's path, which the hook reads: it does not change while the hook lives.
    std::string path_;
    std::optional<SignalHook> hook_;
};

}  // namespace kelvora
