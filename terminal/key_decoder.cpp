#include "terminal/key_decoder.h"

#include <array>

#include "console/byte_key.h"
#include "core/cp437.h"

namespace kelvora {

namespace {

constexpr char esc = '\x1b';
// A parameter run longer than this is not a key; it is dropped as one unknown key.
constexpr std::size_t maxSequence = 32;

using Kind = Key::Kind;

Key named(Kind kind) {
    return Key::named(kind);
}

Key other() {
    return Key::named(Kind::Other);
}

// xterm's modifier parameter: 1 none, 5 Ctrl; every other combination (Shift, Alt, ...) is a key
// the editor does not know.
constexpr int noModifier = 1;
constexpr int ctrlModifier = 5;

// A cursor or editing key with a modifier: only Ctrl with the arrows Left / Right and with Home /
// End has a meaning of its own.
Key withModifier(Kind kind, int modifier) {
    if (modifier == noModifier)
        return named(kind);
    if (modifier != ctrlModifier)
        return other();
    switch (kind) {
        case Kind::Left:
            return named(Kind::CtrlLeft);
        case Kind::Right:
            return named(Kind::CtrlRight);
        case Kind::Home:
            return named(Kind::CtrlHome);
        case Kind::End:
            return named(Kind::CtrlEnd);
        default:
            return other();
    }
}

// The final letter of CSI A..D, H, F and SS3 A..D, H, F.
std::optional<Kind> cursorKey(char final) {
    switch (final) {
        case 'A':
            return Kind::Up;
        case 'B':
            return Kind::Down;
        case 'C':
            return Kind::Right;
        case 'D':
            return Kind::Left;
        case 'H':
            return Kind::Home;
        case 'F':
            return Kind::End;
        default:
            return std::nullopt;
    }
}

// CSI n ~ (xterm, VT220, rxvt, the Linux console).
Key tildeKey(int n, int modifier) {
    switch (n) {
        case 1:
        case 7:
            return withModifier(Kind::Home, modifier);
        case 4:
        case 8:
            return withModifier(Kind::End, modifier);
        case 2:
            return withModifier(Kind::Insert, modifier);
        case 3:
            return withModifier(Kind::Delete, modifier);
        case 5:
            return withModifier(Kind::PageUp, modifier);
        case 6:
            return withModifier(Kind::PageDown, modifier);
        default:
            break;
    }
    // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24 (the gaps are historical).
    static constexpr std::array<int, 12> functionCodes = {11, 12, 13, 14, 15, 17,
                                                          18, 19, 20, 21, 23, 24};
    for (std::size_t i = 0; i < functionCodes.size(); ++i) {
        if (functionCodes[i] == n)
            return modifier == noModifier ? Key::function(static_cast<std::uint8_t>(i + 1))
                                          : other();
    }
    return other();
}

std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeyString> terminalKeys, bool utf8)
    : terminalKeys_(std::move(terminalKeys)), utf8_(utf8) {
    std::erase_if(terminalKeys_, [](const KeyString& k) {
        // A key string that starts with a printable byte would swallow typed text.
        return k.bytes.empty() || (static_cast<unsigned char>(k.bytes[0]) >= 32 &&
                                   static_cast<unsigned char>(k.bytes[0]) != 127);
    });
}

void KeyDecoder::feed(std::string_view bytes) {
    buffer_.append(bytes);
}

std::optional<Key> KeyDecoder::take(const Match& match) {
    if (!match.complete)
        return std::nullopt;
    buffer_.erase(0, match.length);
    return match.key;
}

std::optional<Key> KeyDecoder::next() {
    if (buffer_.empty())
        return std::nullopt;
    return take(decode(buffer_));
}

std::optional<Key> KeyDecoder::nextAfterTimeout() {
    if (auto key = next())
        return key;
    if (buffer_.empty())
        return std::nullopt;
    if (buffer_[0] == esc)
        return take({true, named(Kind::Escape), 1});
    // Only a cut-off UTF-8 character is left: the whole rest of the buffer.
    return take({true, other(), buffer_.size()});
}

KeyDecoder::Match KeyDecoder::decodeTerminalKey(std::string_view bytes, bool& prefix) const {
    Match best;
    prefix = false;
    for (const KeyString& k : terminalKeys_) {
        if (bytes.starts_with(k.bytes)) {
            if (k.bytes.size() > best.length)
                best = {true, k.key, k.bytes.size()};
        } else if (std::string_view(k.bytes).starts_with(bytes)) {
            prefix = true;
        }
    }
    return best;
}

KeyDecoder::Match KeyDecoder::decode(std::string_view bytes) const {
    bool prefix = false;
    Match match = decodeTerminalKey(bytes, prefix);
    if (match.complete)
        return match;
    if (prefix)
        return {};
    const auto b = static_cast<unsigned char>(bytes[0]);
    if (b == esc)
        return decodeEscape(bytes);
    if (b < 128 || !utf8_)
        return {true, keyForByte(b, TypedBytes::FromTerminal), 1};
    return decodeUtf8(bytes);
}

KeyDecoder::Match KeyDecoder::decodeUtf8(std::string_view bytes) const {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = utf8Length(lead);
    if (length == 0)
        return {true, other(), 1};
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size())
            return {};
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c & 0xC0) != 0x80)
            return {true, other(), i};
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
    const auto byte = cp >= smallest[length] ? cp437FromUnicode(cp) : std::nullopt;
    return {true, byte ? Key::character(*byte) : other(), length};
}

KeyDecoder::Match KeyDecoder::decodeEscape(std::string_view bytes) const {
    if (bytes.size() < 2)
        return {};
    const char introducer = bytes[1];
    if (introducer == esc)
        return {true, named(Kind::Escape), 1};
    if (introducer != '[' && introducer != 'O') {
        // Alt with a key: one unknown key, however many bytes the key itself has.
        const auto second = static_cast<unsigned char>(introducer);
        std::size_t length = 2;
        if (utf8_ && second >= 0xC0) {
            length = 1 + std::max<std::size_t>(1, utf8Length(second));
            if (bytes.size() < length)
                return {};
        }
        return {true, other(), length};
    }
    // The Linux console's F1-F5: ESC [ [ A..E.
    if (introducer == '[' && bytes.size() >= 3 && bytes[2] == '[') {
        if (bytes.size() < 4)
            return {};
        const char f = bytes[3];
        if (f >= 'A' && f <= 'E')
            return {true, Key::function(static_cast<std::uint8_t>(f - 'A' + 1)), 4};
        return {true, other(), 4};
    }
    // Parameter bytes, then intermediate bytes, then one final byte.
    std::array<int, 2> params = {0, 0};
    std::size_t count = 0;
    bool privateMarker = false;
    std::size_t i = 2;
    for (; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (i > maxSequence)
            return {true, other(), i};
        if (c >= '0' && c <= '9') {
            if (count == 0)
                count = 1;
            if (count <= params.size() && params[count - 1] < 1000)
                params[count - 1] = params[count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            count = (count == 0 ? 1 : count) + 1;
        } else if (c >= 0x3C && c <= 0x3F) {
            privateMarker = true;
        } else if (c >= 0x20 && c <= 0x2F) {
            privateMarker = true;  // intermediates: no key uses them
        } else if (c >= 0x40 && c <= 0x7E) {
            break;
        } else {
            // Not part of a sequence: the sequence so far is one unknown key, the byte a new one.
            return {true, other(), i};
        }
    }
    if (i >= bytes.size())
        return {};
    const char final = bytes[i];
    const std::size_t length = i + 1;
    if (privateMarker || count > 2)
        return {true, other(), length};
    const int first = count >= 1 ? params[0] : 0;
    const int modifier = count >= 2 && params[1] != 0 ? params[1] : noModifier;

    if (introducer == 'O') {
        // SS3: application cursor keys and F1-F4; older xterms put the modifier as a number in
        // front of the final letter, rxvt sends lower-case letters for Ctrl with the arrows.
        const int ss3Modifier = count >= 1 && first != 0 ? first : noModifier;
        if (count > 1)
            return {true, other(), length};
        if (auto kind = cursorKey(final))
            return {true, withModifier(*kind, ss3Modifier), length};
        if (final >= 'P' && final <= 'S')
            return {true,
                    ss3Modifier == noModifier
                        ? Key::function(static_cast<std::uint8_t>(final - 'P' + 1))
                        : other(),
                    length};
        if (final == 'M')
            return {true, named(Kind::Enter), length};
        if (final == 'c' || final == 'd')
            return {true, named(final == 'c' ? Kind::CtrlRight : Kind::CtrlLeft), length};
        return {true, other(), length};
    }

    if (auto kind = cursorKey(final)) {
        if (first > 1)
            return {true, other(), length};
        return {true, withModifier(*kind, modifier), length};
    }
    switch (final) {
        case '~':
            return {true, tildeKey(first, modifier), length};
        case '^':
            return {true, tildeKey(first, ctrlModifier), length};  // rxvt's Ctrl forms
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return {true,
                    first <= 1 && modifier == noModifier
                        ? Key::function(static_cast<std::uint8_t>(final - 'P' + 1))
                        : other(),
                    length};
        default:
            return {true, other(), length};
    }
}

}  // namespace kelvora
