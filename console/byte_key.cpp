#include "console/byte_key.h"

namespace kelvora {

namespace {

/// Which bytes come in as which key.
enum class Reading {
    /// Wherever they come from, also as a character: the Ctrl letters that are keys of their own.
    CtrlLetter,
    /// Wherever they come from, typed alone.
    Alone,
    /// Only where input comes as lines.
    LineEnd,
};

struct ByteKey {
    std::uint8_t byte;
    Key::Kind kind;
    Reading reading;
};

/// The one table of bytes that are keys.
constexpr ByteKey byteKeys[] = {
    {13, Key::Kind::Enter, Reading::CtrlLetter},     // Ctrl+M
    {8, Key::Kind::Backspace, Reading::CtrlLetter},  // Ctrl+H
    {9, Key::Kind::Tab, Reading::CtrlLetter},        // Ctrl+I
    {127, Key::Kind::Backspace, Reading::Alone},    {27, Key::Kind::Escape, Reading::Alone},
    {10, Key::Kind::Enter, Reading::LineEnd},  // Ctrl+J on a terminal
};

const ByteKey* entryFor(std::uint8_t byte) {
    for (const ByteKey& entry : byteKeys) {
        if (entry.byte == byte)
            return &entry;
    }
    return nullptr;
}

}  // namespace

Key keyForByte(std::uint8_t byte, TypedBytes from) {
    const ByteKey* entry = entryFor(byte);
    if (entry == nullptr || (entry->reading == Reading::LineEnd && from != TypedBytes::AsLines))
        return Key::character(byte);
    return Key::named(entry->kind);
}

std::optional<Key::Kind> keyOfCtrlLetter(std::uint8_t byte) {
    const ByteKey* entry = entryFor(byte);
    if (entry == nullptr || entry->reading != Reading::CtrlLetter)
        return std::nullopt;
    return entry->kind;
}

}  // namespace kelvora
