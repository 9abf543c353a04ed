#pragma once

#include <vector>

#include "console/key_decoder.h"

/// The key strings the terminal description of $TERM gives for the keys the answer editor knows
/// (nothing when there is no description). `fd` is the terminal.
std::vector<KeyString> terminalKeyStrings(int fd);
