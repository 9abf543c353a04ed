#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace kelvora {

/// The bytes one terminal sends for a key, as its terminal description lists them.
struct KeyString {
    std::string bytes;
    Key key;
};

/// Turns the bytes a terminal sends into keys: the terminal's own key strings, the xterm, VT and
/// rxvt escape sequences with their modifier parameters, control bytes and (on a UTF-8 terminal)
/// UTF-8 characters mapped back to code page 437. A key whose sequence has only begun is held back
/// until more bytes arrive or the caller's short wait runs out.
class KeyDecoder {
  public:
    /// `terminalKeys` are tried before the built-in sequences; `utf8` says how bytes above 127
    /// arrive (UTF-8, or as code page 437 bytes themselves).
    explicit KeyDecoder(std::vector<KeyString> terminalKeys = {}, bool utf8 = true);

    void feed(std::string_view bytes);
    /// The next complete key; nothing when no bytes are held or they only begin a sequence.
    std::optional<Key> next();
    /// Like next(), for when no further byte came within the wait: a begun escape sequence then
    /// counts as the Esc key (its other bytes follow as keys of their own), a cut-off UTF-8
    /// character as another key.
    std::optional<Key> nextAfterTimeout();
    /// Bytes are held that do not make a complete key yet.
    bool hasPending() const { return !buffer_.empty(); }
    void clear() { buffer_.clear(); }

  private:
    struct Match {
        bool complete = false;
        Key key;
        std::size_t length = 0;
    };

    Match decode(std::string_view bytes) const;
    Match decodeTerminalKey(std::string_view bytes, bool& prefix) const;
    Match decodeEscape(std::string_view bytes) const;
    Match decodeUtf8(std::string_view bytes) const;
    std::optional<Key> take(const Match& match);

    std::vector<KeyString> terminalKeys_;
    bool utf8_;
    std::string buffer_;
};

}  // namespace kelvora
