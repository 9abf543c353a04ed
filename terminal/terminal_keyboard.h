#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "console/keyboard.h"
#include "terminal/key_decoder.h"

namespace kelvora {

/// Keys from the terminal: reads its bytes and decodes them, telling a lone Esc from the start of
/// a sequence by the escape timeout.
class TerminalKeyboard : public Keyboard {
  public:
    /// Runs before each wait for a byte and after a signal has cut a wait short: the display draws
    /// what is still due there, so the user always sees the screen they answer.
    using WakeUp = std::function<void()>;
    /// Sees the bytes as they are read, before they are decoded.
    using BytesRead = std::function<void(std::string_view)>;

    /// Reads from the terminal on `fd`, which stays owned by the caller.
    TerminalKeyboard(int fd, KeyDecoder decoder, WakeUp wakeUp = {}, BytesRead bytesRead = {});

    /// The next key; nothing once the terminal has gone (end of input).
    std::optional<Key> nextKey() override;
    void discardPending() override;

    /// How long the rest of an escape sequence may take before the Esc counts as a key.
    static constexpr std::chrono::milliseconds escapeTimeout{50};

  private:
    enum class Wait { Bytes, TimedOut, Gone };

    /// Waits up to `timeoutMs` (forever when negative) for bytes and feeds them to the decoder.
    Wait readMore(int timeoutMs);

    int fd_;
    KeyDecoder decoder_;
    WakeUp wakeUp_;
    BytesRead bytesRead_;
};

}  // namespace kelvora
