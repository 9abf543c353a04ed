// Fuzz target for the key decoder: any bytes decode to keys without getting stuck, and how the
// bytes are split into reads does not change the keys.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

using namespace kelvora;

namespace {

// Empties the decoder as if no further byte will come: next() would stop at a begun sequence,
// while nextAfterTimeout() turns its bytes into keys.
std::vector<Key> drain(KeyDecoder& decoder) {
    std::vector<Key> keys;
    while (auto key = decoder.nextAfterTimeout())
        keys.push_back(*key);
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool utf8 = data[0] & 1;
    // The first two bytes choose the mode and the split but are decoded as input too. With 5 bytes
    // and a second byte of 7, the first read gets 7 % 5 = 2 bytes; a split of 0 makes it empty.
    const std::size_t split = size > 1 ? data[1] % size : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    KeyDecoder whole({{"\x1b[1;9X", Key::named(Key::Kind::Home)}}, utf8);
    whole.feed(bytes);
    std::vector<Key> wholeKeys;
    while (auto key = whole.next())
        wholeKeys.push_back(*key);

    KeyDecoder parts({{"\x1b[1;9X", Key::named(Key::Kind::Home)}}, utf8);
    std::vector<Key> partKeys;
    parts.feed(bytes.substr(0, split));
    while (auto key = parts.next())
        partKeys.push_back(*key);
    parts.feed(bytes.substr(split));
    while (auto key = parts.next())
        partKeys.push_back(*key);
    if (partKeys != wholeKeys)
        __builtin_trap();

    const std::vector<Key> restWhole = drain(whole);
    const std::vector<Key> restParts = drain(parts);
    if (restWhole != restParts || whole.hasPending() || parts.hasPending())
        __builtin_trap();
    // A key uses up at least one byte, so there can be no more keys than bytes.
    if (wholeKeys.size() + restWhole.size() > size)
        __builtin_trap();
    return 0;
}
