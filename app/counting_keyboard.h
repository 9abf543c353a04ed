#pragma once

#include "console/keyboard.h"
#include "core/progress.h"

namespace kelvora {

/// Passes keys through from another keyboard and counts them in `progress`: typing is progress
/// for the trap.
class CountingKeyboard : public Keyboard {
  public:
    CountingKeyboard(Keyboard& inner, Progress& progress) : inner_(inner), progress_(progress) {}
    std::optional<Key> nextKey() override {
        std::optional<Key> key = inner_.nextKey();
        if (key)
            ++progress_.keysTyped;
        return key;
    }
    void discardPending() override { inner_.discardPending(); }

  private:
    Keyboard& inner_;
    Progress& progress_;
};

}  // namespace kelvora
