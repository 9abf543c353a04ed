#pragma once

#include <vector>

#include "terminal/key_decoder.h"

namespace kelvora {

/// The key strings the terminal description of $TERM gives for the keys the answer editor knows
/// (nothing when there is no description). `fd` is the terminal.
std::vector<KeyString> terminalKeyStrings(int fd);

}  // namespace kelvora
