#pragma once

#include "console/key.h"

namespace kelvora {

/// The source of key presses. Implementations: the terminal's key decoder, the byte reader used
/// when standard input is not a terminal, and scripted keys in tests.
class Keyboard {
  public:
    virtual ~Keyboard() = default;
    /// Waits for the next key. Raises ErrorCode::InputPastEndOfFile when redirected input has run
    /// out.
    virtual Key readKey() = 0;
    /// Drops every key typed but not yet read.
    virtual void discardPending() = 0;
};

}  // namespace kelvora
