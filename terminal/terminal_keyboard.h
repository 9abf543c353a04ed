#pragma once

#include <chrono>

#include "console/keyboard.h"
#include "terminal/key_decoder.h"

namespace kelvora {

class TerminalDisplay;

/// Keys from the terminal: reads its bytes and decodes them. Before it waits for a byte it lets
/// the display draw what is still due, so the user always sees the screen they answer.
class TerminalKeyboard : public Keyboard {
  public:
    TerminalKeyboard(TerminalDisplay& display, KeyDecoder decoder);

    /// No key once the terminal has gone (end of input).
    std::optional<Key> nextKey() override;
    void discardPending() override;

    /// How long the rest of an escape sequence may take before the Esc counts as a key.
    static constexpr std::chrono::milliseconds escapeTimeout{50};

  private:
    /// Waits up to `timeout` (forever when negative) for bytes and feeds them to the decoder;
    /// false when none came in time or the terminal has gone.
    bool readMore(int timeoutMs);

    TerminalDisplay& display_;
    KeyDecoder decoder_;
    bool ended_ = false;  ///< the terminal has gone: no key will come
};

}  // namespace kelvora
