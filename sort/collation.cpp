#include "sort/collation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kelvora {

namespace {

struct Fold {
    std::uint8_t byte;
    char capital;
};

// The code page 437 letters above 127 and the capital each one sorts as.
constexpr Fold letters[] = {
    {128, 'C'},  // C cedilla
    {129, 'U'},  // u umlaut
    {130, 'E'},  // e acute
    {131, 'A'},  // a circumflex
    {132, 'A'},  // a umlaut
    {133, 'A'},  // a grave
    {134, 'A'},  // a ring
    {135, 'C'},  // c cedilla
    {136, 'E'},  // e circumflex
    {137, 'E'},  // e umlaut
    {138, 'E'},  // e grave
    {139, 'I'},  // i umlaut
    {140, 'I'},  // i circumflex
    {141, 'I'},  // i grave
    {142, 'A'},  // A umlaut
    {143, 'A'},  // A ring
    {144, 'E'},  // E acute
    {145, 'A'},  // ae ligature: sorts with its first letter
    {146, 'A'},  // AE ligature: sorts with its first letter
    {147, 'O'},  // o circumflex
    {148, 'O'},  // o umlaut
    {149, 'O'},  // o grave
    {150, 'U'},  // u circumflex
    {151, 'U'},  // u grave
    {152, 'Y'},  // y umlaut
    {153, 'O'},  // O umlaut
    {154, 'U'},  // U umlaut
    // 155 to 159 (cent, pound, yen, peseta, florin) are currency signs, not letters.
    {160, 'A'},  // a acute
    {161, 'I'},  // i acute
    {162, 'O'},  // o acute
    {163, 'U'},  // u acute
    {164, 'N'},  // n tilde
    {165, 'N'},  // N tilde
};

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<std::uint8_t>(byte);
    for (int byte = 'a'; byte <= 'z'; ++byte)
        table[byte] = static_cast<std::uint8_t>(byte - 'a' + 'A');
    for (const Fold& fold : letters)
        table[fold.byte] = static_cast<std::uint8_t>(fold.capital);
    return table;
}

constexpr std::array<std::uint8_t, 256> foldTable = makeTable();

}  // namespace

std::uint8_t foldByte(std::uint8_t byte) {
    return foldTable[byte];
}

namespace {

constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x8080808080808080;

/// Folds eight bytes at once (as loaded from memory, first byte lowest). Pure ASCII takes the
/// arithmetic path: each byte from 'a' to 'z' loses 0x20, found with no carry between bytes.
std::uint64_t fold8(std::uint64_t bytes) {
    if ((bytes & highBits) == 0) {
        const std::uint64_t atLeastA = bytes + everyByte * (0x80 - 'a');
        const std::uint64_t aboveZ = bytes + everyByte * (0x80 - 'z' - 1);
        return bytes - ((atLeastA & ~aboveZ & highBits) >> 2);
    }
    std::uint64_t folded = 0;
    for (int i = 0; i < 8; ++i)
        folded |= std::uint64_t{foldTable[(bytes >> (8 * i)) & 0xFF]} << (8 * i);
    return folded;
}

// The eight-byte loads below put the first byte lowest, as the folding and `ordered` expect.
static_assert(std::endian::native == std::endian::little,
              "the collation's eight-byte loads assume a little-endian machine");

std::uint64_t load8(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, 8);
    return value;
}

/// Folded bytes in comparison order: the first byte most significant.
std::uint64_t ordered(std::uint64_t folded) {
    return __builtin_bswap64(folded);
}

}  // namespace

FoldedKey foldedKey(std::string_view line) {
    char bytes[foldedKeyBytes] = {};
    if (!line.empty())
        std::memcpy(bytes, line.data(), std::min(line.size(), foldedKeyBytes));
    FoldedKey key;
    for (std::size_t word = 0; word < 4; ++word)
        key.words[word] = ordered(fold8(load8(bytes + 8 * word)));
    return key;
}

int compareLines(std::string_view a, std::string_view b, std::size_t start) {
    const auto* left = reinterpret_cast<const std::uint8_t*>(a.data());
    const auto* right = reinterpret_cast<const std::uint8_t*>(b.data());
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t i = start;
    for (; i + 8 <= common; i += 8) {
        const std::uint64_t x = load8(a.data() + i);
        const std::uint64_t y = load8(b.data() + i);
        // Equal raw bytes are equal folded bytes.
        if (x != y) {
            const std::uint64_t foldedX = fold8(x);
            const std::uint64_t foldedY = fold8(y);
            if (foldedX != foldedY)
                return ordered(foldedX) < ordered(foldedY) ? -1 : 1;
        }
    }
    for (; i < common; ++i) {
        const std::uint8_t x = foldTable[left[i]];
        const std::uint8_t y = foldTable[right[i]];
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return common == 0 ? 0 : std::memcmp(left, right, common);
}

}  // namespace kelvora
