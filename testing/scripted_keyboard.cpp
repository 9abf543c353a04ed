/*
 * Keeps keys and pause markers in one deque: the calls that build the script append at the back
 * and return the object for chaining, while reading and discarding take entries off the front.
 */
#include "testing/scripted_keyboard.h"

#include <algorithm>

namespace kelvora {

ScriptedKeyboard& ScriptedKeyboard::key(Key key) {
    script_.emplace_back(key);
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::type(std::string_view text) {
    for (char byte : text)
        key(Key::character(static_cast<std::uint8_t>(byte)));
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::line(std::string_view text) {
    return type(text).key(Key::Kind::Enter);
}

ScriptedKeyboard& ScriptedKeyboard::pause() {
    script_.emplace_back(Pause{});
    return *this;
}

std::optional<Key> ScriptedKeyboard::nextKey() {
    // Leading pauses go first, since std::get<Key> below would throw on one; a discard after that
    // runs on to the next pause still queued.
    while (!script_.empty() && std::holds_alternative<Pause>(script_.front()))
        script_.pop_front();
    if (script_.empty())
        return std::nullopt;
    const Key next = std::get<Key>(script_.front());
    script_.pop_front();
    return next;
}

void ScriptedKeyboard::discardPending() {
    ++discards_;
    while (!script_.empty()) {
        // Noted before the pop, which destroys the entry.
        const bool pause = std::holds_alternative<Pause>(script_.front());
        script_.pop_front();
        if (pause)
            return;
    }
}

int ScriptedKeyboard::remaining() const {
    return static_cast<int>(std::count_if(script_.begin(), script_.end(), [](const auto& entry) {
        return std::holds_alternative<Key>(entry);
    }));
}

}  // namespace kelvora
