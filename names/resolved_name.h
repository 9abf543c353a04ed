#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/outcome.h"
#include "names/file_name.h"

namespace kelvora {

/// A file's name checked by one reading of the rules and resolved onto the disk once, when it is
/// made; handed on in place of the name as given, so that every later step opens, looks at and
/// compares the one file that resolution found.
class ResolvedName {
  public:
    /// `given` through the program's reading.
    static ResolvedName program(std::string_view given);
    /// `given` through the command interpreter's reading.
    static ResolvedName command(std::string_view given);
    static ResolvedName of(std::string_view given, NameReading reading);

    /// The same name through `reading`: this one where both readings agree on it, so that the
    /// name is not checked or resolved again.
    ResolvedName readBy(NameReading reading) const;

    /// The name as the program or the command was given it, for the messages.
    const std::string& given() const { return given_; }
    /// The checked name; nothing when the check refused it.
    const std::optional<FileName>& checked() const { return check_.name; }
    /// The rule the name breaks, in the words of fileNameFault; nothing when the check let it
    /// through.
    std::optional<std::string> fault() const;
    /// The checked name for an operation: raises the check's refusal (64 or 68), its reason the
    /// rule the name breaks.
    const FileName& requireChecked() const;

    /// Where the file lies on the disk (see locateOnDisk); nothing when the check refused the name
    /// or a folder of its path is missing. For questions about a file.
    std::optional<std::string> diskPath() const;
    /// Where the file lies, for an operation that opens it: raises the check's refusal, or
    /// ErrorCode::PathNotFound (76) naming the file when a folder of its path is missing.
    const std::string& requirePath() const;

  private:
    ResolvedName(std::string given, NameReading reading, FileNameCheck check);

    std::string given_;
    NameReading reading_;
    FileNameCheck check_;
    Outcome<std::string> path_;
};

}  // namespace kelvora
