#pragma once

#include <string>

#include "console/key.h"

namespace kelvora {

/// A key as a person reads it: "Ctrl+Left", "F5", "'a' (97)", "Ctrl+C (3)".
std::string keyName(const Key& key);

}  // namespace kelvora
