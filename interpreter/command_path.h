#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "names/resolved_name.h"

namespace kelvora {

/// A name a command was given, read once for the whole command: the null device, or a file
/// through the interpreter's reading of the file-name rules, checked and resolved onto the disk.
class CommandPath {
  public:
    explicit CommandPath(std::string_view name);

    /// The Linux path the command uses: /dev/null for the null device, otherwise where the
    /// resolution found the file. Empty when the check refuses the name or a directory on its way
    /// is missing.
    const std::optional<std::string>& path() const { return path_; }
    /// The rule of the names the name breaks; nothing when it passes.
    std::optional<std::string> fault() const;

  private:
    /// Nothing for the null device.
    std::optional<ResolvedName> file_;
    std::optional<std::string> path_;
};

}  // namespace kelvora
