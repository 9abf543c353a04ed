#pragma once

#include "console/keyboard.h"

namespace kelvora {

/// The keyboard of a run whose questions are all answered before it starts: it has no keys, so
/// nothing is ever read from standard input.
class AbsentKeyboard : public Keyboard {
  public:
    std::optional<Key> nextKey() override { return std::nullopt; }
    void discardPending() override {}
};

}  // namespace kelvora
