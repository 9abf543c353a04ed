#pragma once

#include <optional>

#include "console/key.h"
#include "core/failure.h"

namespace kelvora {

/// The source of key presses. Implementations: the terminal's key decoder, the byte reader used
/// when standard input is not a terminal, and scripted keys in tests.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    /// Waits for the next key; nothing once redirected input has run out or the terminal has gone.
    virtual std::optional<Key> nextKey() = 0;
    /// Drops every key typed but not yet read.
    virtual void discardPending() = 0;

    /// Waits for the next key. Raises ErrorCode::InputPastEndOfFile when input has run out.
    Key readKey() {
        const std::optional<Key> key = nextKey();
        if (!key)
            refuseWithReason(ErrorCode::InputPastEndOfFile, {}, "the keyboard input has ended");
        return *key;
    }
};

}  // namespace kelvora
