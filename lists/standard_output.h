#pragma once

#include <string_view>

namespace kelvora {

/// Writes `bytes` to `output`, standard output or what stands for it: a failing write raises its
/// code naming standard output, so that what the user asked to see is never lost without a word.
void writeStandardOutput(int output, std::string_view bytes);

}  // namespace kelvora
