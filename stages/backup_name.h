#pragma once

#include <string>

namespace kelvora {

/// The name the back-up command gives the copy of the list named `listName`.
std::string backupNameFor(const std::string& listName);

}  // namespace kelvora
