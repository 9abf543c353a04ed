#pragma once

#include <cstdint>

#include "console/keyboard.h"

namespace kelvora {

/// Passes keys through from another keyboard and counts them: typing is progress for the trap.
class CountingKeyboard : public Keyboard {
  public:
    explicit CountingKeyboard(Keyboard& inner) : inner_(inner) {}
    Key readKey() override {
        const Key key = inner_.readKey();
        ++count_;
        return key;
    }
    void discardPending() override { inner_.discardPending(); }
    std::uint64_t count() const { return count_; }

  private:
    Keyboard& inner_;
    std::uint64_t count_ = 0;
};

}  // namespace kelvora
