#pragma once

#include <string>

namespace kelvora {

/// The names of the run's list, settled once at the title screen.
struct ListNames {
    /// The names that go with the list name `name`, used unchanged: "NAME.lst" and the name the
    /// back-up command gives its copy, "NAME-lst.old".
    static ListNames of(std::string name);

    /// As the user typed it, or "dir".
    std::string name;
    /// The list file.
    std::string listFile;
    /// The list file's backup.
    std::string backup;
};

}  // namespace kelvora
