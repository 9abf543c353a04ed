#pragma once

#include <deque>
#include <string_view>
#include <variant>

#include "console/key.h"
#include "console/keyboard.h"

namespace kelvora {

/// Keys for tests, read in the order queued. A pause marks keys that arrive later:
/// discardPending drops only the keys before the next pause, and that pause. Gives no key once
/// the script has run out, as redirected input does.
class ScriptedKeyboard : public Keyboard {
  public:
    ScriptedKeyboard& key(Key key);
    ScriptedKeyboard& key(Key::Kind kind) { return key(Key::named(kind)); }
    /// Each byte of `text` as a character key.
    ScriptedKeyboard& type(std::string_view text);
    /// `text` as character keys, then Enter.
    ScriptedKeyboard& line(std::string_view text);
    /// The keys queued after this are typed later than those before it.
    ScriptedKeyboard& pause();

    std::optional<Key> nextKey() override;
    void discardPending() override;

    /// Keys (not pauses) still queued.
    int remaining() const;
    int discards() const { return discards_; }

  private:
    struct Pause {};
    std::deque<std::variant<Key, Pause>> script_;
    int discards_ = 0;
};

}  // namespace kelvora
