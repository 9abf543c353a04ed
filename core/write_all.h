#pragma once

#include <string_view>

namespace kelvora {

/// Writes every byte to `fd`, retrying after a signal and waiting when the descriptor has been
/// made non-blocking. Stops early, quietly, when the descriptor refuses (the terminal has gone):
/// there is nowhere left to show anything.
void writeAllOrGiveUp(int fd, std::string_view bytes);

}  // namespace kelvora
