#pragma once

#include <sys/types.h>

namespace kelvora {

/// Where an import's records go: a new file beside the list that takes the list's place only
/// once it is complete. Destroyed before complete() has succeeded, it leaves the list as it was
/// and no new file behind.
class ListTarget {
  public:
    virtual ~ListTarget() = default;
    /// The new file, open for writing; it starts empty.
    virtual int handle() const = 0;
    /// Puts the new file, holding `size` bytes, in the list's place. Raises the code of the step
    /// that fails; the list is then as it was.
    virtual void complete(off_t size) = 0;
};

}  // namespace kelvora
