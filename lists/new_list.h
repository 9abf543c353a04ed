#pragma once

#include <string>

#include "lists/list_target.h"
#include "replacement/atomic_replacement.h"

namespace kelvora {

/// A list that does not exist yet, made through the one atomic replacement. It takes its name
/// only while the name is free: a file another program put there meanwhile stays as it is.
class NewList : public ListTarget {
  public:
    /// Makes the new file beside `path`; `givenName` names the list in the messages. Raises the
    /// code of a folder that takes no new file.
    NewList(const std::string& path, std::string givenName);

    int handle() const override { return replacement_.fd(); }
    void complete(off_t size) override;

  private:
    [[noreturn]] void raise(const ReplacementError& error) const;

    std::string givenName_;
    AtomicReplacement replacement_;
};

}  // namespace kelvora
